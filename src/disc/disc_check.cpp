#include "disc/disc_check.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "base/text_fields.h"
#include "disc/build_messages.h"
#include "disc/build_preflight.h"
#include "disc/check_messages.h"
#include "disc/main_feature_settings.h"
#include "disc/page_reach.h"
#include "disc/vts_information.h"
#include "encode/subpicture_encoder.h"
#include "model/item_boxes.h"
#include "model/page_store.h"
#include "mux/source_list.h"
#include "mux/vob_builders.h"
#include "nav/button_command.h"
#include "picture/picture_input.h"
#include "platform/jpeg_module.h"
#include "platform/scratch_folder.h"
#include "render/appearance.h"
#include "render/page_renderer.h"
#include "render/text_fit.h"

namespace brambling {

namespace {

int PagesInUse(const Project& project) { return std::clamp(project.pageCount, 0, kMaxPages); }

bool InRange(int value, int first, int last) { return value >= first && value <= last; }

// The words of the texts made here; every text itself is in check_messages.
constexpr auto Printf = CheckFormat;
constexpr auto HexText = CheckHexText;
constexpr auto JumpText = CheckJumpText;
constexpr auto TargetText = [](const SlotCommand& c) {
  return CheckTargetText(c.category, c.parameter1, c.parameter2);
};

// A build message on one line.
std::string OneLine(std::string text) {
  for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, " ");
  return text;
}

// Whether a link of bytes stays inside a menu page's chain, which has one
// program of one cell and no next, previous or go-up chain: a player stops
// on a link past its end and aborts on one before its start or to a chain
// the chain does not name (libdvdnav asserts).
bool LinkFitsMenuChain(const NavCommand& bytes) {
  const int group = bytes[0] >> 5;
  const bool link = group == 1 ? (bytes[0] & 0x10) == 0 : group == 2 || group == 3;
  if (!link) return true;
  switch (bytes[1] & 0x0F) {
    case 0x01:  // by sub-instruction: the top of the cell, program or chain, or no link
      switch (bytes[7] & 0x1F) {
        case 0x00:  // LinkNoLink
        case 0x01:  // LinkTopC
        case 0x05:  // LinkTopPG
        case 0x09:  // LinkTopPGC
        case 0x10:  // LinkRSM
          return true;
        default: return false;
      }
    case 0x06: return (bytes[7] & 0x7F) == 1;  // LinkPGN
    case 0x07: return bytes[7] == 1;           // LinkCN
    default: return true;
  }
}

// Whether a typed JumpSS or CallSS names a menu the disc has: the video
// manager has only the title menu (its menu id 2), a title set only the
// menu kinds it has pages for (ids 3..7); a player aborts on any other id.
// Title set 0 is "the current title set" of a title-set menu.
bool TypedMenuExists(const NavCommand& bytes, const PagePosition& position, const DiscTargets& disc) {
  if (bytes[0] != 0x30 || (bytes[1] != 0x06 && bytes[1] != 0x08)) return true;
  const int id = bytes[5] & 0x0F;
  switch (bytes[5] & 0xC0) {
    case 0x40: return id == kTitleMenuId;
    case 0x80: break;
    default: return true;
  }
  int titleSet = bytes[4];
  if (bytes[1] == 0x08 || titleSet == 0) titleSet = position.titleSet;  // CallSS: the own title set
  if (!InRange(titleSet, 1, disc.titleSetCount)) return true;           // DiscHasTarget's to say
  for (int kind = KindRoot; kind <= KindAngle; ++kind)
    if (kVtsMenuIdOfKind[kind] == id) return (disc.menuKinds[static_cast<std::size_t>(titleSet)] >> kind) & 1;
  return false;
}

// bytes as the disc's targets read them: a JumpSS to a menu of "the current
// title set" (title set 0) from a title-set menu names the page's own.
NavCommand WithOwnTitleSet(NavCommand bytes, const PagePosition& position) {
  const bool currentTitleSet = bytes[0] == 0x30 && bytes[1] == 0x06 && (bytes[5] & 0xC0) == 0x80 && bytes[4] == 0;
  if (currentTitleSet && position.domain == CommandDomain::TitleSetMenu)
    bytes[4] = static_cast<uint8_t>(position.titleSet);
  return bytes;
}

class Checker {
 public:
  Checker(const Project& project, const HostContext& host, const CheckOptions& options)
      : project_(project),
        host_(host),
        options_(options),
        disc_(options.targets ? *options.targets : DiscTargetsOf(project)),
        crossing_(CrossingChainsOf(project, disc_)) {}

  std::vector<CheckFinding> Run() {
    const int count = PagesInUse(project_);
    if (options_.changedButtonsOnly) {
      for (int p = 0; p < count; ++p) Buttons(p);
      std::erase_if(findings_, [](const CheckFinding& f) { return !f.changesButton; });
      return std::move(findings_);
    }
    LoadJpegModule();
    const std::vector<bool> reached = ReachablePages(project_, disc_, crossing_);
    PictureLoader loader(host_, jpeg_.get());
    PageRenderer renderer;
    TextFitter fitter;
    for (int p = 0; p < count; ++p) {
      Buttons(p);
      BlindPage(p);
      Reach(p, reached);
      Layout(p, fitter);
      Pictures(p, loader, renderer);
      Subpicture(p, renderer);
    }
    StartAndTitleEnds();
    MainFeature();
    MainFeaturePictures(loader);
    if (jpegMessage_) Add(Whole(FindingItem::JpegModule, 0, FindingKind::JpegModuleMissing, false, *jpegMessage_));
    return std::move(findings_);
  }

 private:
  CheckFinding Whole(FindingItem item, int index, FindingKind kind, bool changesButton, std::string text) const {
    CheckFinding f;
    f.item = item;
    f.index = index;
    f.kind = kind;
    f.changesButton = changesButton;
    f.text = std::move(text);
    return f;
  }

  CheckFinding At(int page, FindingItem item, int index, FindingKind kind, bool changesButton, std::string text) const {
    CheckFinding f = Whole(item, index, kind, changesButton, std::move(text));
    const MenuPage& p = project_.pages[page];
    const PagePosition position = PagePositionOf(project_, page);
    f.page = page;
    f.domain = p.domain == TitleMenu ? TitleMenu : TitleSet;
    f.titleSet = p.domain == TitleMenu ? 0 : position.titleSet;
    f.menuKind = p.domain == TitleMenu ? KindRoot : p.kind;
    f.pageInMenu = position.indexInMenu + 1;
    f.menuPages = position.menuPageCount;
    return f;
  }

  void Add(CheckFinding finding) { findings_.push_back(std::move(finding)); }

  void LoadJpegModule() {
    JpegModuleFailure failure = JpegModuleFailure::None;
    jpeg_ = options_.jpegModulePath.empty() ? JpegModule::LoadDefault(&failure)
                                            : JpegModule::LoadFrom(options_.jpegModulePath, &failure);
    if (jpeg_) return;
    jpegMessage_ = JpegModuleStopsText(failure == JpegModuleFailure::NoEntryPoint);
  }

  // --- Buttons ---------------------------------------------------------------

  void Buttons(int page) {
    const MenuPage& p = project_.pages[page];
    const PagePosition position = PagePositionOf(project_, page);
    auto check = [&](FindingItem item, int index, int slotPosition) {
      const int slot = FirstSlotOf(project_, page) + slotPosition;
      if (slot < 0 || slot >= kSlotCapacity) return;
      const SlotCommand& command = project_.slotCommand[slot];
      const CompiledButton compiled = CompileButton(project_, page, slotPosition, disc_, crossing_);
      const std::string target = TargetText(command);
      switch (compiled.outcome) {
        case ButtonOutcome::KeepsPage:
          Add(At(page, item, index, FindingKind::MissingTarget, true, MissingTargetText(target)));
          break;
        case ButtonOutcome::SelectionOnly:
          Add(At(page, item, index, FindingKind::SelectionOnly, true,
                 SelectionOnlyText(target, command.category - SelectAudio)));
          break;
        case ButtonOutcome::NoTitleSetHere:
          Add(At(page, item, index, FindingKind::NoTitleSetHere, true, NoTitleSetHereText(target)));
          break;
        case ButtonOutcome::LastPageInstead:
          Add(At(page, item, index, FindingKind::LastPageInstead, true,
                 LastPageInsteadText(command.parameter2 + 1, position.menuPageCount)));
          break;
        case ButtonOutcome::UsersBytes:
          if (command.category == HexCommand) Typed(page, item, index, compiled.bytes, position);
          break;
        default:
          MenuTitle(page, item, index, command);
          SelfLink(page, item, index, command, position);
          break;
      }
    };
    for (int i = 0; i < MenuButtonCountOf(p); ++i) check(FindingItem::MenuButton, i, kMenuSlotBase + i);
    for (int i = 0; i < LinkButtonCountOf(p); ++i) check(FindingItem::LinkButton, i, kLinkSlotBase + i);
  }

  void Typed(int page, FindingItem item, int index, const NavCommand& bytes, const PagePosition& position) {
    if (!DomainAllows(bytes, position)) {
      Add(At(page, item, index, FindingKind::TypedJumpWrongDomain, true, TypedJumpWrongDomainText(bytes)));
    } else if (!DiscHasTarget(WithOwnTitleSet(bytes, position), position, disc_) || !LinkFitsMenuChain(bytes) ||
               !TypedMenuExists(bytes, position, disc_)) {
      Add(At(page, item, index, FindingKind::TypedJumpMissing, true, TypedJumpMissingText(bytes)));
    }
  }

  // The title-set menu categories name a title of the title set (p2); the
  // build writes it as given, the player opens the menu whatever it says,
  // but a disc has one title per title set and other tools refuse the rest.
  void MenuTitle(int page, FindingItem item, int index, const SlotCommand& command) {
    if (command.category < RootMenu || command.category > AngleMenu) return;
    const int title = (command.parameter2 + 1) & 0xFF;
    if (InRange(title, 1, disc_.titlesPerTitleSet)) return;
    Add(At(page, item, index, FindingKind::MenuTitleMissing, false,
           MenuTitleMissingText(title, (command.parameter1 + 1) & 0xFF, disc_.titlesPerTitleSet)));
  }

  // " 前ﾍﾟｰｼﾞ" on a menu's first page and " 次ﾍﾟｰｼﾞ" on its last link to the
  // page itself: the button does nothing visible.
  void SelfLink(int page, FindingItem item, int index, const SlotCommand& command, const PagePosition& position) {
    if (command.category != PageOrPgc) return;
    const bool first = command.parameter1 == PreviousPage && position.indexInMenu == 0;
    const bool last = command.parameter1 == NextPage && position.indexInMenu == position.menuPageCount - 1;
    if (!first && !last) return;
    Add(At(page, item, index, FindingKind::SelfLink, false,
           first ? kSelfLinkOnFirstPageText : kSelfLinkOnLastPageText));
  }

  void BlindPage(int page) {
    const MenuPage& p = project_.pages[page];
    if (p.blind != 1) return;
    if (!BlindAllowed(project_, page)) {
      Add(At(page, FindingItem::None, 0, FindingKind::BlindPageShown, false, kBlindPageNotAllowedText));
    } else if (p.menuButtonCount < 1) {
      Add(At(page, FindingItem::None, 0, FindingKind::BlindPageShown, false, kBlindPageWithoutButtonsText));
    }
  }

  // --- Pages nothing opens ---------------------------------------------------------

  void Reach(int page, const std::vector<bool>& reached) {
    if (reached[static_cast<std::size_t>(page)]) return;
    const PagePosition position = PagePositionOf(project_, page);
    const int first = page - position.indexInMenu;
    bool anyReached = false;
    for (int q = first; q < first + position.menuPageCount; ++q) anyReached = anyReached || reached[std::size_t(q)];
    if (anyReached) {
      Add(At(page, FindingItem::None, 0, FindingKind::UnreachablePage, false, kUnreachablePageText));
    } else if (page == first) {
      Add(At(page, FindingItem::Menu, 0, FindingKind::UnopenedMenu, false, kUnopenedMenuText));
    }
  }

  // --- Layout ----------------------------------------------------------------

  struct Box {
    FindingItem item;
    int index;
    ItemRect rect;
  };

  static std::string ItemName(FindingItem item, int index) {
    switch (item) {
      case FindingItem::Label: return CheckLabelWords(index);
      case FindingItem::MenuButton: return CheckMenuButtonWords(index);
      case FindingItem::LinkButton: return CheckLinkButtonWords(index);
      default: return "";
    }
  }

  void Layout(int page, TextFitter& fitter) {
    const MenuPage& p = project_.pages[page];
    std::vector<Box> boxes;
    for (int i = 0; i < LabelCountOf(p); ++i) boxes.push_back({FindingItem::Label, i, LabelRect(p, i)});
    for (int i = 0; i < MenuButtonCountOf(p); ++i) boxes.push_back({FindingItem::MenuButton, i, MenuButtonRect(p, i)});
    for (int i = 0; i < LinkButtonCountOf(p); ++i) boxes.push_back({FindingItem::LinkButton, i, LinkButtonRect(p, i)});
    const int bx = std::clamp(project_.overscanMarginX, 0, 75);
    const int by = std::clamp(project_.overscanMargin, 0, 50);
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      const Box& box = boxes[a];
      const ItemRect& r = box.rect;
      if (r.empty()) continue;
      const int64_t right = int64_t{r.x} + r.width, bottom = int64_t{r.y} + r.height;
      if (r.x < 0 || r.y < 0 || right > 720 || bottom > 480) {
        Add(At(page, box.item, box.index, FindingKind::OutsideFrame, false, kOutsideFrameText));
      } else if ((bx > 0 || by > 0) && (r.x < bx || r.y < by || right > 720 - bx || bottom > 480 - by)) {
        Add(At(page, box.item, box.index, FindingKind::InTvBorder, false, InTvBorderText(by, bx)));
      }
      const PageItemKind kind = box.item == FindingItem::Label        ? PageItemKind::Label
                                : box.item == FindingItem::MenuButton ? PageItemKind::MenuButton
                                                                      : PageItemKind::LinkButton;
      const TextRoom room = fitter.RoomFor(project_, page, kind, box.index);
      const bool tooWide = room.width > r.width, tooTall = room.height > r.height;
      if (tooWide && tooTall) {
        Add(At(page, box.item, box.index, FindingKind::TextDoesNotFit, false,
               TextDoesNotFitText(room.width, room.height, r.width, r.height)));
      } else if (tooWide || tooTall) {
        Add(At(page, box.item, box.index, FindingKind::TextDoesNotFit, false,
               tooWide ? TextTooWideText(room.width, r.width) : TextTooTallText(room.height, r.height)));
      }
      // Buttons whose boxes overlap: the player's highlight and a pointer
      // cannot tell which one is meant.
      if (box.item == FindingItem::Label) continue;
      for (std::size_t b = 0; b < a; ++b) {
        const Box& other = boxes[b];
        const ItemRect& o = other.rect;
        if (other.item == FindingItem::Label || o.empty()) continue;
        const bool overlap = int64_t{r.x} < int64_t{o.x} + o.width && int64_t{o.x} < right &&
                             int64_t{r.y} < int64_t{o.y} + o.height && int64_t{o.y} < bottom;
        if (!overlap) continue;
        Add(At(page, box.item, box.index, FindingKind::OverlappingButtons, false,
               OverlappingButtonsText(ItemName(other.item, other.index))));
      }
    }
  }

  // --- Pictures and the subpicture ---------------------------------------------

  void Pictures(int page, PictureLoader& loader, PageRenderer& renderer) {
    const MenuPage& p = project_.pages[page];
    const int aspect = PageAspectCode(project_, page);
    if (UsesPicture(p.background)) {
      const int code = PageRenderer::LoadDiscBackground(project_, page, loader, raster_);
      if (code != kPictureOk) {
        const BuildMessage message =
            MenuStageMessage(kVobPictureBase + code, page + 1, Cp932ToUtf8Lossy(FieldText(p.backgroundPath)), aspect);
        Add(At(page, FindingItem::Background, 0, FindingKind::BackgroundUnreadable, false,
               BuildStopsText(OneLine(message.text))));
      }
    }
    // The label pictures as the renderer loads them: one that fails, or
    // that does not fit into the picture pool, is left out silently.
    renderer.LoadLabelImages(project_, page, loader);
    for (int i = 0; i < LabelCountOf(p); ++i) {
      if (!UsesPicture(p.labelBackColour[i]) || p.labelWidth[i] <= 0 || p.labelHeight[i] <= 0) continue;
      if (renderer.labelImages().entry(i).present) continue;
      const std::string_view path = FieldText(project_.slotPath[LabelSlot(project_, page, i)]);
      const int code =
          loader.LoadPicture(path, p.labelWidth[i], p.labelHeight[i], aspect, PictureBorder{}, false, scratch_);
      std::string why = kLabelPictureTooLargeText;
      if (code != kPictureOk) {
        const std::string text =
            MenuStageMessage(kVobPictureBase + code, page + 1, Cp932ToUtf8Lossy(path), aspect).text;
        why = LabelPictureUnreadableText(text.substr(0, text.find('\n')));
      }
      Add(At(page, FindingItem::Label, i, FindingKind::LabelPictureUnreadable, false, why));
    }
  }

  void Subpicture(int page, PageRenderer& renderer) {
    // Every page, the First Play page too: the menu builder encodes the
    // highlight of each page before it writes the page.
    PageRenderer::FillPageColour(project_, page, raster_);
    mask_.Clear();
    renderer.RenderPageItems(project_, page, raster_, mask_);
    // Pixel data of both fields, as the subpicture encoder writes it.
    std::vector<uint8_t> lines;
    for (int y = kSubpictureFirstLine; y <= kSubpictureLastLine; y += 2) EncodeSubpictureLine(mask_, y, lines);
    for (int y = kSubpictureFirstLine + 1; y <= kSubpictureLastLine; y += 2) EncodeSubpictureLine(mask_, y, lines);
    if (lines.size() <= kSubpicturePixelDataLimit) return;
    Add(At(page, FindingItem::None, 0, FindingKind::SubpictureTooLarge, false,
           SubpictureTooLargeText(lines.size(),
                                  OneLine(MenuStageMessage(kVobHighlightTooLarge, page + 1, "", Aspect4x3).text))));
  }

  // --- Where the disc starts and where titles end ------------------------------------

  void StartAndTitleEnds() {
    if (FirstPlayPageOf(project_) < 0) {
      const NavCommand wanted = FirstPlayJump(project_.firstPlaySetting);
      const NavCommand built = FirstPlayJump(project_.firstPlaySetting, disc_);
      if (wanted != built)
        Add(Whole(FindingItem::FirstPlay, 0, FindingKind::FirstPlayRedirected, false,
                  FirstPlayRedirectedText(JumpText(wanted, 0), JumpText(built, 0))));
    }
    const int titles = disc_.titleSetCount;
    for (int t = 1; t <= titles; ++t) {
      const NavCommand wanted = TitlePostCommand(project_.playbackPattern, t == titles);
      const NavCommand built = TitlePostCommand(project_.playbackPattern, t == titles, t, disc_);
      if (wanted == built) continue;
      Add(Whole(FindingItem::TitleEnd, t, FindingKind::TitleEndRedirected, false,
                TitleEndRedirectedText(t, JumpText(wanted, t), JumpText(built, t), built[1] == 0x01)));
    }
  }

  // --- Main-feature settings ----------------------------------------------------------

  void MainFeature() {
    const int length = std::max(project_.mainFeatureLength, 0);
    const int interval = project_.chapterInterval > 0 ? project_.chapterInterval : 1;
    const int cells = std::min(length / interval + (length % interval != 0 ? 1 : 0), kMaxCells);
    if (cells > kMaxTitleChapters)
      Add(Whole(FindingItem::MainFeature, 0, FindingKind::TooManyChapters, false, TooManyChaptersText(cells)));
    const int titles = disc_.titleSetCount;
    if (project_.titleCount > titles && project_.titleCount <= 99)
      Add(Whole(FindingItem::MainFeature, 0, FindingKind::TitleCountAboveTitles, false,
                TitleCountAboveTitlesText(project_.titleCount, titles)));
  }

  // The pictures of the input folder as the build lists and loads them,
  // the lists written to a folder of the check's own.
  void MainFeaturePictures(PictureLoader& loader) {
    if ((static_cast<uint32_t>(project_.mainFeatureSource) & 0x80000000u) == 0) return;
    std::optional<ScratchFolder> scratch = ScratchFolder::Create();
    if (!scratch) return;
    const SourceListFiles files{scratch->path() + kDirListName, scratch->path() + kFileListName};
    const FolderLister lister = [this](std::string_view folder, std::string_view pattern) {
      return ListFolder(host_.drives, folder, pattern);
    };
    const std::string input = EnsureTrailingBackslash(FieldText(project_.inputFolder));
    if (MakeSourceList(lister, files, input, project_.sourceListMode) <= 0) return;
    const std::optional<BuildMessage> failure = FirstUnreadableMainFeaturePicture(project_, files.fileListHost, loader);
    if (!failure) return;
    Add(Whole(FindingItem::MainFeature, 0, FindingKind::MainFeaturePictureUnreadable, false,
              BuildStopsText(OneLine(failure->text))));
  }

  const Project& project_;
  const HostContext& host_;
  const CheckOptions& options_;
  const DiscTargets disc_;
  const CrossingChains crossing_;
  std::unique_ptr<JpegModule> jpeg_;
  std::optional<std::string> jpegMessage_;
  PageRaster raster_;
  PageRaster scratch_;
  HighlightMask mask_;
  std::vector<CheckFinding> findings_;
};

}  // namespace

std::vector<CheckFinding> CheckProject(const Project& project, const HostContext& host, const CheckOptions& options) {
  return Checker(project, host, options).Run();
}

std::string FindingPageText(const CheckFinding& f) {
  if (f.page < 0) return kCheckProjectWord;
  return CheckPageWords(f.page, f.domain, f.titleSet, f.menuKind, f.pageInMenu, f.menuPages);
}

std::string FindingItemText(const CheckFinding& f) {
  switch (f.item) {
    case FindingItem::Label: return CheckLabelWords(f.index);
    case FindingItem::MenuButton: return CheckMenuButtonWords(f.index);
    case FindingItem::LinkButton: return CheckLinkButtonWords(f.index);
    case FindingItem::Background: return kCheckBackgroundWord;
    case FindingItem::Menu: return kCheckMenuWord;
    case FindingItem::FirstPlay: return kCheckFirstPlayWord;
    case FindingItem::TitleEnd: return CheckTitleEndWords(f.index);
    case FindingItem::MainFeature: return kCheckMainFeatureWord;
    case FindingItem::JpegModule: return kCheckJpegModuleWord;
    case FindingItem::Film: return CheckFilmWords(f.index);
    case FindingItem::None: break;
  }
  return f.page < 0 ? kCheckSettingsWord : kCheckPageWord;
}

std::string FindingLine(const CheckFinding& f) {
  return FindingPageText(f) + kCheckLineSeparator + FindingItemText(f) + kCheckLineSeparator + f.text;
}

}  // namespace brambling
