#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "model/limits.h"

class QLabel;
class QLineEdit;

namespace tolvane {

class SpokenNotice;

// Settings > Limits…: the four bounds of each of the eleven channels, as text fields that may
// be left empty. OK takes them only when every field is empty or a number and each channel's
// bounds are in order; else it names the field to blame and keeps the dialog open.
class LimitsDialog : public QDialog {
  Q_OBJECT

 public:
  // What the dialog asks of its owner, over the dialog (`parent`): the limits file to open
  // (empty when cancelled), and to tell the user why a file was refused.
  struct Questions {
    std::function<std::string(QWidget* parent)> chooseFile;
    std::function<void(QWidget* parent, const QString& message)> warnRefused;
  };

  LimitsDialog(const Limits& limits, char decimalSeparator, Questions questions,
               QWidget* parent = nullptr);

  // The limits taken when the dialog was accepted.
  const Limits& Taken() const { return taken_; }

  QLineEdit* Field(std::size_t channel, Bound bound) const {
    return fields_[channel][static_cast<std::size_t>(bound)];
  }

  void accept() override;
  // Open…: fills the fields from a limits file, or leaves them when it is refused.
  void OpenFile();
  // Clear: empties every field.
  void Clear();

 private:
  void Show(const Limits& limits);
  std::optional<Limits> Read();
  void Blame(QLineEdit* field, const QString& problem);
  // No field is blamed.
  void ClearProblem();

  const char separator_;
  Questions questions_;
  std::array<std::array<QLineEdit*, kBoundCount>, kChannelCount> fields_{};
  QLabel* problem_ = nullptr;
  SpokenNotice* notice_ = nullptr;
  Limits taken_{};
};

}  // namespace tolvane
