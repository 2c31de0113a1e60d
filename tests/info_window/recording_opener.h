#pragma once

#include <QString>
#include <QStringList>

#include "ui/info_window/contact_links.h"

namespace tolvane {

// Records every link text handed to the desktop instead of opening it, for as long as it lives.
class RecordingOpener {
 public:
  RecordingOpener()
      : previous_(ReplaceLinkOpener([this](const QString& link) { handed_.append(link); })) {}
  ~RecordingOpener() { ReplaceLinkOpener(previous_); }
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  const QStringList& Handed() const { return handed_; }

 private:
  QStringList handed_;
  LinkOpener previous_;
};

}  // namespace tolvane
