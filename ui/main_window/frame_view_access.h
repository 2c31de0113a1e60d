#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>

#include "model/channel_table.h"
#include "model/limits.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace tolvane {
class SpokenNotice;
}

namespace tolvane {

// The main window's controls that a screen reader names and describes.
struct FrameViewControls {
  QComboBox* frameSelector;
  QLineEdit* positionIndicator;
  QLineEdit* pathBox;
  QLineEdit* rawFrameBox;
  QLineEdit* statusBox;
  QLabel* picture;
  std::array<QRadioButton*, kChannelCount> channelButtons;
  std::array<QLabel*, kChannelCount> nameLabels;
  std::array<QLineEdit*, kChannelCount> valueBoxes;
  std::array<QLabel*, kChannelCount> unitLabels;
};

// What assistive technology reads of the frame view: every control named, each box described by
// what it shows now, the chosen channel's value box marked by more than its fill, and each frame
// shown announced with its number, its position and the chosen channel's value.
class FrameViewAccess : public QObject {
 public:
  FrameViewAccess(const FrameViewControls& controls, QObject* parent);

  // The channel names and units have been written into the panel's labels.
  void NameChannels();
  // `channel` is the one plotted; its value box is marked.
  void ChannelSelected(int channel);
  // The frame view shows frame `frame`.
  void FrameShown(std::size_t frame);
  // Speaks a note the window shows in passing.
  void SayNote(const QString& note);
  // Speaks what a log that was read holds (`note`), then the frame shown, if any.
  void LogRead(const QString& note);
  // Each channel's state against its limits in the frame shown, which its value box tells.
  void LimitsShown(const std::array<LimitState, kChannelCount>& states);
  // Activates the window and gives the frame selector the focus, unless another window of the
  // program is active (the chart window following a log that was opened anew).
  void ReturnToFrameSelector();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void NameFixedControls();
  void DescribeBoxesWithTheirText();
  void DescribeChannel(std::size_t channel);
  QString DescribeFrame();
  QString OtherChannelsOutOfLimits() const;
  QString ChannelName(std::size_t channel) const;
  QString ValueWithUnit(std::size_t channel) const;

  FrameViewControls controls_;
  std::array<LimitState, kChannelCount> limitStates_{};
  int selected_ = -1;
  std::size_t frame_ = 0;  // none shown yet
  SpokenNotice* notice_;
};

}  // namespace tolvane
