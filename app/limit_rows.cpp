#include "limit_rows.h"

#include <charconv>
#include <cstring>

#include "scan/csv_rows.h"

namespace tolvane {

namespace {

// Why a file was refused, for each kind but CannotRead and TooLarge.
std::string RefusalReason(const LimitsFileError& error) {
  using Kind = LimitsFileError::Kind;
  switch (error.kind) {
    case Kind::NotToml:
      return "it is not TOML: " + error.detail;
    case Kind::NotATable:
      return "a table was expected";
    case Kind::UnknownChannel:
      return "no channel has this number or name";
    case Kind::ChannelTwice:
      return "the channel was named before, as " + error.otherKey;
    case Kind::UnknownKey:
      return "unknown key; the bounds are red_low, yellow_low, yellow_high and red_high in "
             "[channel.N] tables";
    case Kind::NotANumber:
      return "the bound is not a number";
    case Kind::OutOfOrder:
      return "the bound is below " + error.otherKey +
             "; bounds go red_low <= yellow_low <= yellow_high <= red_high";
    case Kind::CannotRead:
    case Kind::TooLarge:
      break;
  }
  return {};
}

}  // namespace

std::string LimitsFileMessage(const LimitsFileError& error) {
  using Kind = LimitsFileError::Kind;
  const std::string file = "the limits file \"" + error.path + "\"";
  if (error.kind == Kind::CannotRead)
    return "Cannot read " + file + ": " + std::strerror(error.errorNumber);
  std::string message = "Refused " + file;
  if (error.kind == Kind::TooLarge) return message + ": it is larger than 1 MiB";
  message += ", line " + std::to_string(error.line);
  if (error.kind == Kind::NotToml) message += ", column " + std::to_string(error.column);
  if (!error.key.empty()) message += ", key " + error.key;
  return message + ": " + RefusalReason(error) + "; none of it was applied";
}

LimitRows::LimitRows(const Limits& limits, Order order, std::FILE* out)
    : limits_(limits), order_(order), out_(out) {
  std::fputs("log,channel,side,level,first_frame,last_frame,frames,worst,first_time,last_time\r\n",
             out_);
}

void LimitRows::BeginLog(const std::string& log) {
  const std::string logField = CsvField(log);
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    rowStarts_[channel] = logField + "," + CsvField(CsvColumnName(channel)) + ",";
  if (order_ == Order::Listed) {
    listed_ = std::make_unique<ListedLimitRuns>(limits_);
  } else {
    tracker_ = std::make_unique<LimitRunTracker>(limits_);
  }
}

void LimitRows::Add(const FrameRecord& frame) {
  if (listed_) {
    for (const LimitRun& run : listed_->Add(frame)) Write(run);
    sawRed_ |= listed_->SawRed();
    return;
  }
  ended_.clear();
  tracker_->Add(frame, ended_);
  for (const LimitRun& run : ended_) Write(run);
  sawRed_ |= tracker_->SawRed();
  if (!ended_.empty()) std::fflush(out_);  // someone watches the rows come
}

void LimitRows::EndLog() {
  if (listed_) {
    for (const LimitRun& run : listed_->Finish()) Write(run);
  } else if (tracker_) {
    ended_.clear();
    tracker_->EndAll(ended_);
    for (const LimitRun& run : ended_) Write(run);
  }
  listed_.reset();
  tracker_.reset();
}

void LimitRows::Write(const LimitRun& run) {
  // A log may hold a row for every few frames: the row is put together in place.
  row_ = rowStarts_[run.channel];
  row_ += run.high ? "high," : "low,";
  row_ += run.red ? "red," : "yellow,";
  for (const std::uint64_t number : {run.firstFrame, run.lastFrame, run.Frames()}) {
    char text[20];
    row_.append(text, std::to_chars(text, text + sizeof text, number).ptr);
    row_ += ',';
  }
  row_ += CsvValueText(run.worst);
  row_ += ",,\r\n";  // the frames carry no time yet: first_time and last_time stay empty
  std::fwrite(row_.data(), 1, row_.size(), out_);
}

}  // namespace tolvane
