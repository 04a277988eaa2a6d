#include "preview_client/preview_session.h"

#include <csignal>
#include <cstdlib>
#include <utility>

#include "platform/child_process.h"
#include "platform/install_paths.h"
#include "playback/preview_protocol.h"

namespace brambling {

namespace {

constexpr int kQuitMilliseconds = 1000;
constexpr int kBlackLuma = 16, kNeutralChroma = 128;

std::string Seconds(int milliseconds) {
  const int tenths = (milliseconds + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
}

}  // namespace

std::unique_ptr<PreviewSession> PreviewSession::Open(const std::string& folder, std::string* error,
                                                     PreviewFailure* failure, const PreviewSessionOptions& options) {
  auto fail = [&](PreviewFailure why, const std::string& text) -> std::unique_ptr<PreviewSession> {
    if (error) *error = text;
    if (failure) *failure = why;
    return nullptr;
  };
  std::string helperPath = options.helperPath;
  // A full path in the environment names another build's helper (the
  // tests run from their own folder); a bare name is not searched for.
  if (const char* named = std::getenv("BRAMBLING_PREVIEW_HELPER"); helperPath.empty() && named && named[0] == '/')
    helperPath = named;
  if (helperPath.empty()) {
    const std::optional<std::string> found = FindHelperProgram(kPreviewHelperFileName);
    if (!found) {
      std::string places;
      for (const std::string& candidate : HelperProgramCandidates(kPreviewHelperFileName))
        places += (places.empty() ? "" : ", ") + candidate;
      return fail(PreviewFailure::HelperMissing, std::string("the preview helper ") + kPreviewHelperFileName +
                                                     " is not installed (looked in " + places + ")");
    }
    helperPath = *found;
  }
  std::unique_ptr<PreviewSession> session(new PreviewSession);
  session->options_ = options;
  std::string why;
  session->helper_ = ChildProcess::Start(helperPath, {}, &why);
  if (!session->helper_) return fail(PreviewFailure::HelperMissing, "the preview helper cannot start: " + why);

  // The greeting, then the disc.
  std::string line;
  const ChildProcess::Read greeted = session->helper_->ReadLine(&line, options.openMilliseconds);
  if (greeted != ChildProcess::Read::Ok) {
    session->HelperLost(greeted == ChildProcess::Read::TimedOut, options.openMilliseconds);
    return fail(session->failure_, session->failureText_);
  }
  try {
    const nlohmann::json hello = nlohmann::json::parse(line);
    if (hello.at("reply") != "hello" || hello.at("protocol").get<int>() != kPreviewProtocol)
      return fail(PreviewFailure::HelperBroken, "the preview helper " + helperPath + " speaks another protocol");
  } catch (const nlohmann::json::exception&) {
    return fail(PreviewFailure::HelperBroken, "the preview helper " + helperPath + " did not greet");
  }
  nlohmann::json open = {{"op", "open"}, {"folder", folder}, {"decode", options.decodeVideo}};
  if (options.blockBudget > 0) open["blockBudget"] = options.blockBudget;
  const std::optional<nlohmann::json> reply = session->Ask(open, options.openMilliseconds);
  if (!reply) return fail(session->failure_, session->failureText_);
  if (reply->at("reply") == "failed")
    return fail(PreviewFailureNamed(reply->value("failure", std::string())), reply->value("error", std::string()));
  session->TakeState(*reply);
  if (session->Failed()) return fail(session->failure_, session->failureText_);
  return session;
}

PreviewSession::~PreviewSession() {
  if (!helper_) return;
  if (!Failed() && helper_->Write(nlohmann::json({{"op", "quit"}}).dump() + "\n")) helper_->Wait(kQuitMilliseconds);
  helper_->Kill();
}

int PreviewSession::HelperProcessId() const { return helper_ && !Failed() ? helper_->ProcessId() : -1; }

void PreviewSession::FailWith(PreviewFailure failure, const std::string& text) {
  if (Failed()) return;
  failure_ = failure;
  failureText_ = text;
  if (helper_) helper_->Kill();
}

void PreviewSession::HelperLost(bool timedOut, int milliseconds) {
  if (timedOut) {
    helper_->Kill();
    FailWith(PreviewFailure::HelperHung,
             "the preview helper did not answer within " + Seconds(milliseconds) + " and was stopped");
    return;
  }
  const ChildEnding ending = helper_->Wait(kQuitMilliseconds);
  if (ending.signal == SIGABRT) {
    FailWith(PreviewFailure::HelperAborted, "libdvdnav gave up on this disc (it aborted)");
  } else if (ending.signal != 0) {
    FailWith(PreviewFailure::HelperCrashed, "the preview helper crashed on this disc (" + ending.Describe() + ")");
  } else {
    FailWith(PreviewFailure::HelperBroken, "the preview helper ended out of turn (" + ending.Describe() + ")");
  }
}

std::optional<nlohmann::json> PreviewSession::Ask(const nlohmann::json& request, int milliseconds) {
  if (Failed()) return std::nullopt;
  if (!helper_->Write(request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n")) {
    HelperLost(false, milliseconds);
    return std::nullopt;
  }
  std::string line;
  const ChildProcess::Read read = helper_->ReadLine(&line, milliseconds);
  if (read != ChildProcess::Read::Ok) {
    HelperLost(read == ChildProcess::Read::TimedOut, milliseconds);
    return std::nullopt;
  }
  try {
    nlohmann::json reply = nlohmann::json::parse(line);
    if (reply.at("reply") == "error") {
      FailWith(PreviewFailure::HelperBroken, "the preview helper refused a request: " + reply.value("error", ""));
      return std::nullopt;
    }
    return reply;
  } catch (const nlohmann::json::exception&) {
    FailWith(PreviewFailure::HelperBroken, "the preview helper answered out of turn");
    return std::nullopt;
  }
}

void PreviewSession::TakeState(const nlohmann::json& reply) {
  try {
    state_ = PlaybackStateOf(reply.at("state"));
  } catch (const nlohmann::json::exception&) {
    FailWith(PreviewFailure::HelperBroken, "the preview helper answered out of turn");
  }
}

PreviewEvent PreviewSession::Next() {
  PreviewEvent event;
  if (const std::optional<nlohmann::json> reply = Ask({{"op", "next"}}, options_.replyMilliseconds)) {
    try {
      event = PreviewEventOf(*reply);
      TakeState(*reply);
    } catch (const nlohmann::json::exception&) {
      FailWith(PreviewFailure::HelperBroken, "the preview helper answered out of turn");
    }
  }
  if (Failed()) {
    event = PreviewEvent{};
    event.kind = PreviewEventKind::Error;
    event.error = failureText_;
    event.failure = failure_;
  }
  return event;
}

KeyOutcome PreviewSession::AskOutcome(const nlohmann::json& request) {
  KeyOutcome outcome;
  if (const std::optional<nlohmann::json> reply = Ask(request, options_.replyMilliseconds)) {
    try {
      outcome = KeyOutcomeOf(*reply);
      TakeState(*reply);
    } catch (const nlohmann::json::exception&) {
      FailWith(PreviewFailure::HelperBroken, "the preview helper answered out of turn");
    }
  }
  if (Failed()) {
    outcome = KeyOutcome{};
    outcome.text = failureText_;
  }
  return outcome;
}

KeyOutcome PreviewSession::Press(RemoteKey key) { return AskOutcome({{"op", "key"}, {"key", RemoteKeyName(key)}}); }
KeyOutcome PreviewSession::PointAt(int x, int y) { return AskOutcome({{"op", "point"}, {"x", x}, {"y", y}}); }
KeyOutcome PreviewSession::ClickAt(int x, int y) { return AskOutcome({{"op", "click"}, {"x", x}, {"y", y}}); }

void PreviewSession::EndStill() {
  if (const std::optional<nlohmann::json> reply = Ask({{"op", "end-still"}}, options_.replyMilliseconds))
    TakeState(*reply);
}

void PreviewSession::SetVideoDecoding(bool on) {
  options_.decodeVideo = on;
  if (const std::optional<nlohmann::json> reply = Ask({{"op", "decode"}, {"on", on}}, options_.replyMilliseconds))
    TakeState(*reply);
}

const ShownPicture& PreviewSession::picture() {
  bool taken = false;
  if (const std::optional<nlohmann::json> reply = Ask({{"op", "snap"}}, options_.replyMilliseconds)) {
    try {
      const int width = reply->at("width").get<int>(), height = reply->at("height").get<int>();
      const std::size_t bytes = reply->at("bytes").get<std::size_t>();
      const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
      if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || bytes != 3 * plane) {
        FailWith(PreviewFailure::HelperBroken, "the preview helper sent a picture of the wrong size");
      } else {
        std::vector<uint8_t> planes;
        const ChildProcess::Read read = helper_->ReadBytes(bytes, &planes, options_.replyMilliseconds);
        if (read != ChildProcess::Read::Ok) {
          HelperLost(read == ChildProcess::Read::TimedOut, options_.replyMilliseconds);
        } else {
          shown_.width = width;
          shown_.height = height;
          shown_.aspect = reply->at("aspect") == "16:9" ? DisplayAspect::SixteenByNine : DisplayAspect::FourByThree;
          const auto at = [&](std::size_t n) { return planes.begin() + static_cast<std::ptrdiff_t>(n * plane); };
          shown_.y.assign(at(0), at(1));
          shown_.cb.assign(at(1), at(2));
          shown_.cr.assign(at(2), at(3));
          taken = true;
        }
      }
    } catch (const nlohmann::json::exception&) {
      FailWith(PreviewFailure::HelperBroken, "the preview helper answered out of turn");
    }
  }
  if (!taken && shown_.width == 0) {
    // Black, at the frame size, until a picture comes.
    shown_.width = 720;
    shown_.height = 480;
    shown_.aspect = state_.aspect;
    const std::size_t count = static_cast<std::size_t>(shown_.width) * shown_.height;
    shown_.y.assign(count, kBlackLuma);
    shown_.cb.assign(count, kNeutralChroma);
    shown_.cr.assign(count, kNeutralChroma);
  }
  return shown_;
}

}  // namespace brambling
