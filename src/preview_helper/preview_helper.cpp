// brambling-preview: the disc preview engine in a process of its own, the
// one program that links libdvdnav, libdvdread and libavcodec. The program
// (its preview window and `brambling play`) starts it by full path and
// drives it over the socket that is its stdin and stdout; the messages are
// in playback/preview_protocol.h. A disc that makes the player library
// abort or crash ends this process only.
#include <cstdio>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/child_process.h"
#include "playback/preview_protocol.h"
#include "preview/disc_preview.h"

namespace brambling {

namespace {

class Helper {
 public:
  explicit Helper(ParentChannel& channel) : channel_(channel) {}

  int Run() {
    if (!Send({{"reply", "hello"}, {"protocol", kPreviewProtocol}})) return 1;
    std::string line;
    while (channel_.ReadLine(&line)) {
      nlohmann::json request;
      try {
        request = nlohmann::json::parse(line);
      } catch (const nlohmann::json::exception& e) {
        if (!Send({{"reply", "error"}, {"error", std::string("not a message: ") + e.what()}})) return 1;
        continue;
      }
      const std::string op = request.is_object() ? request.value("op", std::string()) : std::string();
      if (op == "quit") return 0;
      bool sent = false;
      try {
        sent = Answer(op, request);
      } catch (const nlohmann::json::exception& e) {
        sent = Send({{"reply", "error"}, {"error", std::string("bad ") + op + " request: " + e.what()}});
      }
      if (!sent) return 1;
    }
    return 0;
  }

 private:
  bool Send(const nlohmann::json& message) {
    return channel_.Write(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  }
  bool SendState() { return Send({{"reply", "state"}, {"state", PlaybackStateJson(preview_->state())}}); }

  bool Answer(const std::string& op, const nlohmann::json& request) {
    if (op == "open") {
      if (preview_) return Send({{"reply", "error"}, {"error", "a disc is open already"}});
      std::string error;
      PreviewFailure failure = PreviewFailure::None;
      preview_ = DiscPreview::Open(request.at("folder").get<std::string>(), &error, &failure);
      if (!preview_) return Send({{"reply", "failed"}, {"failure", PreviewFailureName(failure)}, {"error", error}});
      preview_->SetVideoDecoding(request.value("decode", true));
      if (request.contains("blockBudget")) preview_->SetBlockBudget(request.at("blockBudget").get<long>());
      return Send({{"reply", "opened"}, {"state", PlaybackStateJson(preview_->state())}});
    }
    if (!preview_) return Send({{"reply", "error"}, {"error", "no disc is open"}});
    if (op == "next") {
      const PreviewEvent event = preview_->Next();
      return Send(PreviewEventJson(event, preview_->state()));
    }
    if (op == "key") {
      RemoteKey key;
      if (!RemoteKeyNamed(request.at("key").get<std::string>(), &key))
        return Send({{"reply", "error"}, {"error", "no such key"}});
      const KeyOutcome outcome = preview_->Press(key);
      return Send(KeyOutcomeJson(outcome, preview_->state()));
    }
    if (op == "point" || op == "click") {
      const int x = request.at("x").get<int>(), y = request.at("y").get<int>();
      const KeyOutcome outcome = op == "point" ? preview_->PointAt(x, y) : preview_->ClickAt(x, y);
      return Send(KeyOutcomeJson(outcome, preview_->state()));
    }
    if (op == "end-still") {
      preview_->EndStill();
      return SendState();
    }
    if (op == "decode") {
      preview_->SetVideoDecoding(request.at("on").get<bool>());
      return SendState();
    }
    if (op == "snap") {
      const ShownPicture& picture = preview_->picture();
      const std::size_t plane = static_cast<std::size_t>(picture.width) * picture.height;
      if (!Send({{"reply", "picture"},
                 {"width", picture.width},
                 {"height", picture.height},
                 {"aspect", picture.aspect == DisplayAspect::SixteenByNine ? "16:9" : "4:3"},
                 {"bytes", 3 * plane}}))
        return false;
      return channel_.Write(picture.y.data(), plane) && channel_.Write(picture.cb.data(), plane) &&
             channel_.Write(picture.cr.data(), plane);
    }
    return Send({{"reply", "error"}, {"error", "unknown request '" + op + "'"}});
  }

  ParentChannel& channel_;
  std::unique_ptr<DiscPreview> preview_;
};

}  // namespace

}  // namespace brambling

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr,
                 "%s: the disc preview helper of brambling; it is started by the program and speaks on its stdin "
                 "and stdout\n",
                 argv[0]);
    return 2;
  }
  brambling::EndWithParent();
  brambling::ParentChannel channel = brambling::ParentChannel::Claim();
  try {
    return brambling::Helper(channel).Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brambling-preview: %s\n", e.what());
    return 1;
  }
}
