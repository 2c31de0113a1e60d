/*
 * Turns a LimitsFileError into one sentence that names the file, then where in it the refusal lies
 * and why. CannotRead gives the system's text for the error number, and TooLarge stops after the
 * file's name. Every other kind goes on to the line (when not 0), the column (for NotToml only)
 * and the key (when set). It then adds the reason from RefusalReason and ends by saying none of
 * the file was applied.
 */
#include "limits_message.h"

#include <cstring>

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
      return "the bound is not a number " + std::string(kBoundRangeText);
    case Kind::OutOfOrder:
      return "the bound is below " + error.otherKey +
             "; bounds go red_low <= yellow_low <= yellow_high <= red_high";
    case Kind::TooDeep:
      return "keys are nested deeper than " + std::to_string(kLimitsFileDepthMax) +
             " parts; a limits file needs three, as in channel.1.red_low";
    case Kind::NoBound:
      return "it sets no bound, so nothing would be checked";
    case Kind::NotAPlainFile:
      return "it is not a plain file";
    case Kind::CannotRead:
    case Kind::TooLarge:
      break;
  }
  // Reached for CannotRead and TooLarge, which LimitsFileMessage words itself and never passes
  // here, and for any value outside the enumerators.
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
  if (error.line != 0) message += ", line " + std::to_string(error.line);
  if (error.kind == Kind::NotToml) message += ", column " + std::to_string(error.column);
  if (!error.key.empty()) message += ", key " + error.key;
  return message + ": " + RefusalReason(error) + "; none of it was applied";
}

}  // namespace tolvane
