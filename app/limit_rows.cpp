/*
 * Turns runs of frames out of limits into CSV rows, after a header the constructor writes.
 * BeginLog prepares each channel's row start and creates either a ListedLimitRuns or a
 * LimitRunTracker, by the order asked for. Add feeds frames to that one, and EndLog writes the
 * runs still open and drops it. Rows gather in pending_ and reach the file in batches, at a log's
 * end, or when a followed frame ended a run.
 */
#include "limit_rows.h"

#include <charconv>

#include "wording/names_as_utf8.h"

namespace tolvane {

LimitRows::LimitRows(const Limits& limits, Order order, std::FILE* out)
    : limits_(limits), order_(order), out_(out) {
  std::fputs("log,channel,side,level,first_frame,last_frame,frames,worst,first_time,last_time\r\n",
             out_);
}

void LimitRows::BeginLog(const std::string& log) {
  const std::string logField = CsvField(NamesAsUtf8(log));
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    rowStarts_[channel] = logField + "," + CsvField(CsvColumnName(channel)) + ",";
  // Keeps the red seen by the previous log's checker, which the lines below replace, so a BeginLog
  // without an EndLog loses none.
  TakeRed();
  if (order_ == Order::Listed) {
    listed_ = std::make_unique<ListedLimitRuns>(limits_);
  } else {
    tracker_ = std::make_unique<LimitRunTracker>(limits_);
  }
}

void LimitRows::AddFollowed(const FrameRecord& frame) {
  ended_.clear();
  tracker_->Add(frame, ended_);
  for (const LimitRun& run : ended_) Write(run);
  // Returning when no run ended spares a write and a flush for every frame.
  if (ended_.empty()) return;
  WritePending();
  std::fflush(out_);  // someone watches the rows come
}

void LimitRows::TakeRed() {
  if (listed_) sawRed_ |= listed_->SawRed();
  if (tracker_) sawRed_ |= tracker_->SawRed();
}

void LimitRows::EndLog() {
  TakeRed();
  if (listed_) {
    for (const LimitRun& run : listed_->Finish()) Write(run);
  } else if (tracker_) {
    ended_.clear();
    tracker_->EndAll(ended_);
    for (const LimitRun& run : ended_) Write(run);
  }
  listed_.reset();
  tracker_.reset();
  WritePending();
}

void LimitRows::Write(const LimitRun& run) {
  // A log may hold a row for every few frames: rows are put together in place, and written a
  // batch at a time.
  pending_ += rowStarts_[run.channel];
  pending_ += run.high ? "high," : "low,";
  pending_ += run.red ? "red," : "yellow,";
  // Room for three numbers of at most 20 digits and a comma each, the worst value, and each time
  // after its comma.
  char text[3 * 21 + CsvRowFormatter::kValueTextMax + 1 + 2 * (1 + kTimeTextMax)];
  char* p = text;
  for (const std::uint64_t number : {run.firstFrame, run.lastFrame, run.Frames()}) {
    p = std::to_chars(p, p + 20, number).ptr;
    *p++ = ',';
  }
  p += values_.FormatValue(p, run.worst);
  for (const FrameTime time : {run.firstTime, run.lastTime}) {
    *p++ = ',';
    p += TimeTextTo(p, time);
  }
  pending_.append(text, p);
  pending_ += "\r\n";
  if (pending_.size() >= kBatchBytes) WritePending();
}

void LimitRows::WritePending() {
  std::fwrite(pending_.data(), 1, pending_.size(), out_);
  pending_.clear();
}

}  // namespace tolvane
