// The program's side of the disc preview: the preview engine runs in the
// helper process brambling-preview (found by full path beside the program
// or in lib/brambling/), and a session drives it over the helper protocol
// (playback/preview_protocol.h) with the engine's own calls. Nothing here
// links a player library.
//
// The helper is watched: a reply that does not come within the time limit
// gets the helper killed; a helper that aborts, crashes or ends out of
// turn is reaped and its end becomes the session's failure. From then on
// every call answers at once: Next() repeats the Error event, keys are not
// accepted. A session never plays again; Restart (a new session on the
// same folder) plays from First Play.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "playback/playback_state.h"

namespace brambling {

class ChildProcess;

struct PreviewSessionOptions {
  // "": $BRAMBLING_PREVIEW_HELPER when it is a full path, else the
  // installed helper (FindHelperProgram).
  std::string helperPath;
  int replyMilliseconds = 10000;  // the longest wait for a reply
  int openMilliseconds = 30000;   // the longest wait for a disc to open
  long blockBudget = 0;           // blocks without a picture or still per step; 0: the engine's
  bool decodeVideo = true;
};

class PreviewSession {
 public:
  // nullptr with the words in *error and the reason in *failure when the
  // folder cannot be played or the helper cannot start or fails on it.
  static std::unique_ptr<PreviewSession> Open(const std::string& folder, std::string* error,
                                              PreviewFailure* failure = nullptr,
                                              const PreviewSessionOptions& options = {});
  ~PreviewSession();
  PreviewSession(const PreviewSession&) = delete;
  PreviewSession& operator=(const PreviewSession&) = delete;

  PreviewEvent Next();
  const PlaybackState& state() const { return state_; }
  // The picture as shown now, highlight included (black when the helper
  // has failed).
  const ShownPicture& picture();
  KeyOutcome Press(RemoteKey key);
  KeyOutcome PointAt(int x, int y);
  KeyOutcome ClickAt(int x, int y);
  void EndStill();
  void SetVideoDecoding(bool on);

  bool Failed() const { return failure_ != PreviewFailure::None; }
  PreviewFailure failure() const { return failure_; }
  const std::string& failureText() const { return failureText_; }
  // The helper's process id, -1 once it has ended.
  int HelperProcessId() const;

 private:
  PreviewSession() = default;
  // Sends a request and reads its reply; nullopt (and the session failed)
  // when the helper does not answer as it should.
  std::optional<nlohmann::json> Ask(const nlohmann::json& request, int milliseconds);
  void FailWith(PreviewFailure failure, const std::string& text);
  void HelperLost(bool timedOut, int milliseconds);
  KeyOutcome AskOutcome(const nlohmann::json& request);
  void TakeState(const nlohmann::json& reply);

  std::unique_ptr<ChildProcess> helper_;
  PreviewSessionOptions options_;
  PlaybackState state_;
  ShownPicture shown_;
  PreviewFailure failure_ = PreviewFailure::None;
  std::string failureText_;
};

}  // namespace brambling
