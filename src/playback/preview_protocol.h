// The preview helper's protocol: how the program drives the preview engine
// in its own process (brambling-preview), so that a disc that makes the
// player library abort, crash or loop ends the helper only.
//
// Transport. The program starts the helper by full path with two pipes:
// requests on the helper's stdin, replies on its stdout; its stderr is the
// program's. Every message is one line of JSON (UTF-8, no newline inside).
// A reply that carries bytes names their count in "bytes"; exactly that
// many raw bytes follow its newline. Requests are answered one at a time,
// in order, one reply each ("quit" has none). The helper greets first:
//   {"reply":"hello","protocol":1}
//
// Requests ("op"):
//   open    {"folder":host path,"decode":bool}  a VIDEO_TS folder (or the
//           folder holding one), played from First Play; decode false
//           leaves the video undecoded (navigation only)
//   next    run until something happens            -> event
//   key     {"key":"up"|"down"|...|"stop"}         -> outcome
//   point   {"x","y"} select the button there      -> outcome
//   click   {"x","y"} activate the button there    -> outcome
//   end-still  a timed still has run out           -> state
//   decode  {"on":bool}                            -> state
//   snap    the picture as shown                   -> picture
//   quit    the helper ends (exit status 0)
// Restarting from First Play is a new helper (the program stops the old
// one and opens the folder again): the engine keeps no state worth saving
// and a fresh process is the one sure way back after any failure.
//
// Replies ("reply"); every reply but hello and picture has "state":
//   hello   {"protocol"}
//   opened  {"state"}
//   failed  {"failure":PreviewFailureName,"error":words}  open failed
//   event   {"event":PreviewEventName,"newStill","error","failure","state"}
//   outcome {"accepted","button","activated","command":16 hex digits,
//            "text","state"}
//   state   {"state"}
//   picture {"width","height","aspect":"4:3"|"16:9","bytes"} followed by
//           the Y, Cb and Cr planes (4:4:4, rows top-down), each
//           width x height bytes
//   error   {"error"}  a request the helper did not understand
//
// Room to grow: motion video may move its pictures through shared memory
// (a reply naming a memfd passed over a socket, "transport":"memfd") and
// audio may come as "audio" replies with their own bytes; a client that
// meets a protocol number above its own stops the helper and says so.
//
// The helper is a child of the program, never trusted: the client watches
// every reply with a time limit, kills a helper that stops answering, and
// reads the reason of its end (exit status, signal) as a PreviewFailure.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "playback/playback_state.h"

namespace brambling {

inline constexpr int kPreviewProtocol = 1;
// The helper's file name, beside the program or in lib/brambling/.
inline constexpr const char* kPreviewHelperFileName = "brambling-preview";

nlohmann::json PlaybackStateJson(const PlaybackState& state);
// Throws nlohmann::json::exception on a message of the wrong shape.
PlaybackState PlaybackStateOf(const nlohmann::json& j);

nlohmann::json PreviewEventJson(const PreviewEvent& event, const PlaybackState& state);
PreviewEvent PreviewEventOf(const nlohmann::json& j);

nlohmann::json KeyOutcomeJson(const KeyOutcome& outcome, const PlaybackState& state);
KeyOutcome KeyOutcomeOf(const nlohmann::json& j);

// "30 02 00 00 00 01 00 00" as "3002000000010000"; nullopt when the text
// is not 16 hex digits.
std::string CommandHexDigits(const std::array<uint8_t, 8>& command);
std::optional<std::array<uint8_t, 8>> CommandFromHexDigits(const std::string& digits);

}  // namespace brambling
