#pragma once

#include <QString>
#include <QWidget>

namespace tolvane {

// The station's own contact points, shown and opened by the Info window's links.
inline constexpr char16_t kHomePageAddress[] = u"https://example.org/";
inline constexpr char16_t kMailAddress[] = u"station@example.org";

// "Version 1.0 beta    (30.01.2007)": the release name and date the Info window shows.
QString VersionLine();

// The " Info" window: title, credits, version line, the two contact links and the satellite.
// It has no owner and does not block the main window; closing it deletes it.
class Form2 : public QWidget {
 public:
  Form2();
};

// Shows the one Info window, creating it (centred on the screen) when none is open, and raises
// it; returns the window shown.
Form2* ShowInfoWindow();

}  // namespace tolvane
