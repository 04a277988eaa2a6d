#include "preview/disc_preview.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include "preview/command_text.h"
#include "preview/pack_reader.h"
#include "preview/subpicture_decoder.h"
#include "preview/video_decoder.h"

extern "C" {
#include <libavutil/log.h>
}

namespace brambling {

namespace {

constexpr std::size_t kLogLines = 32;

PlaybackDomain CurrentDomain(dvdnav_t* nav) {
  if (dvdnav_is_domain_fp(nav)) return PlaybackDomain::FirstPlay;
  if (dvdnav_is_domain_vmgm(nav)) return PlaybackDomain::VideoManagerMenu;
  if (dvdnav_is_domain_vtsm(nav)) return PlaybackDomain::TitleSetMenu;
  if (dvdnav_is_domain_vts(nav)) return PlaybackDomain::Title;
  return PlaybackDomain::Stopped;
}

bool HasInformationFile(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "VIDEO_TS.IFO") return true;
  }
  return false;
}

// A clear word for what the folder is, or "" when libdvdnav may try it.
std::string FolderProblem(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path(folder);
  if (!std::filesystem::exists(path, error)) return folder + " does not exist";
  if (!std::filesystem::is_directory(path, error)) return "";  // a disc image or a device: libdvdread decides
  if (HasInformationFile(path)) return "";
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "VIDEO_TS" && entry.is_directory(error) && HasInformationFile(entry.path())) return "";
  }
  return folder + " is not a DVD-Video folder (it has no VIDEO_TS.IFO)";
}

}  // namespace

const char* PlaybackDomainName(PlaybackDomain domain) {
  switch (domain) {
    case PlaybackDomain::FirstPlay: return "first-play";
    case PlaybackDomain::VideoManagerMenu: return "vmg-menu";
    case PlaybackDomain::TitleSetMenu: return "vts-menu";
    case PlaybackDomain::Title: return "title";
    case PlaybackDomain::Stopped: break;
  }
  return "stopped";
}

const char* HighlightKindName(HighlightKind kind) {
  switch (kind) {
    case HighlightKind::Selected: return "selected";
    case HighlightKind::Activated: return "activated";
    case HighlightKind::None: break;
  }
  return "none";
}

const char* PreviewEventName(PreviewEventKind kind) {
  switch (kind) {
    case PreviewEventKind::Picture: return "picture";
    case PreviewEventKind::Still: return "still";
    case PreviewEventKind::CellChange: return "cell";
    case PreviewEventKind::TitleSetChange: return "title-set";
    case PreviewEventKind::Highlight: return "highlight";
    case PreviewEventKind::Stop: return "stop";
    case PreviewEventKind::Error: break;
  }
  return "error";
}

const char* RemoteKeyName(RemoteKey key) {
  switch (key) {
    case RemoteKey::Up: return "up";
    case RemoteKey::Down: return "down";
    case RemoteKey::Left: return "left";
    case RemoteKey::Right: return "right";
    case RemoteKey::Enter: return "enter";
    case RemoteKey::Menu: return "menu";
    case RemoteKey::TitleMenu: return "title";
    case RemoteKey::NextChapter: return "next";
    case RemoteKey::PreviousChapter: return "prev";
    case RemoteKey::Stop: return "stop";
  }
  return "?";
}

// Events that end a stretch of video (a still, a new title set, a new cell,
// the end of playback) wait until the pictures decoded before them have
// been shown; a new cell also waits for its first NAV pack, so that it is
// reported with its own buttons and program chain.
struct DiscPreview::Deferred {
  int code = 0;
  long picturesBefore = 0;  // VideoDecoder::Produced() when the event came
  int stillSeconds = 0;
  dvdnav_vts_change_event_t vts{};
  dvdnav_cell_change_event_t cell{};
};

struct DiscPreview::Machine {
  dvdnav_t* nav = nullptr;
  dvd_reader_t* reader = nullptr;   // the information files, for program chain numbers
  std::vector<ifo_handle_t*> ifos;  // by title set, 0 the video manager; opened on demand
  std::vector<std::string> log;
  VideoDecoder video;
  SubpictureDecoder subpictureDecoder;
  SubpictureAssembler assembler;
  VideoPicture picture;  // the video picture in view
  bool havePicture = false;
  VideoPicture incoming;
  SubpictureBitmap subpicture;  // the subpicture in view
  std::vector<std::pair<int64_t, SubpictureBitmap>> pendingSubpictures;
  PgcPalette palette{};
  int subpictureStream = -1;  // physical stream, bit 7: shown only when forced
  std::string failure;
  std::deque<Deferred> deferred;
  std::optional<Deferred> cellWaitingForNav;
  uint8_t block[DVD_VIDEO_LB_LEN];

  void Defer(int code, Deferred event = {}) {
    if (cellWaitingForNav) {
      deferred.push_back(*cellWaitingForNav);
      cellWaitingForNav.reset();
    }
    event.code = code;
    event.picturesBefore = video.Produced();
    deferred.push_back(event);
  }

  ~Machine() {
    for (ifo_handle_t* ifo : ifos)
      if (ifo) ifoClose(ifo);
    if (reader) DVDClose(reader);
    if (nav) dvdnav_close(nav);
  }

  static void Log(void* self, int, const char* format, va_list arguments) {
    auto* machine = static_cast<Machine*>(self);
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    if (machine->log.size() >= kLogLines) machine->log.erase(machine->log.begin());
    machine->log.emplace_back(line);
  }
  static void NavLog(void* self, dvdnav_logger_level_t level, const char* format, va_list arguments) {
    Log(self, level, format, arguments);
  }
  static void ReadLog(void* self, dvd_logger_level_t level, const char* format, va_list arguments) {
    Log(self, level, format, arguments);
  }

  ifo_handle_t* Ifo(int titleSet) {
    if (!reader || titleSet < 0 || titleSet > 99) return nullptr;
    if (ifos.size() <= static_cast<std::size_t>(titleSet)) ifos.resize(static_cast<std::size_t>(titleSet) + 1, nullptr);
    if (!ifos[titleSet]) ifos[titleSet] = ifoOpen(reader, titleSet);
    return ifos[titleSet];
  }

  // Whether subpictures of this stream are shown now.
  bool WantsSubpicture(int substream, PlaybackDomain domain) const {
    int stream = subpictureStream;
    if (stream < 0 && domain != PlaybackDomain::Title) stream = 0;  // menus show their subpicture
    return stream >= 0 && (stream & 0x1F) == substream;
  }
};

DiscPreview::DiscPreview() : machine_(std::make_unique<Machine>()) {}
DiscPreview::~DiscPreview() = default;

std::unique_ptr<DiscPreview> DiscPreview::Open(const std::string& folder, std::string* error) {
  if (const std::string problem = FolderProblem(folder); !problem.empty()) {
    if (error) *error = problem;
    return nullptr;
  }
  av_log_set_level(AV_LOG_QUIET);
  std::unique_ptr<DiscPreview> preview(new DiscPreview);
  Machine& m = *preview->machine_;
  if (!m.video.ok() || !m.subpictureDecoder.ok()) {
    if (error) *error = "libavcodec has no MPEG-2 video or DVD subtitle decoder";
    return nullptr;
  }
  static const dvdnav_logger_cb kNavLogger = {&Machine::NavLog};
  static const dvd_logger_cb kReadLogger = {&Machine::ReadLog};
  if (dvdnav_open2(&m.nav, &m, &kNavLogger, folder.c_str()) != DVDNAV_STATUS_OK) {
    m.nav = nullptr;
    if (error) {
      *error = folder + " cannot be played as a DVD-Video disc";
      if (!m.log.empty()) *error += " (" + m.log.back() + ")";
    }
    return nullptr;
  }
  dvdnav_set_readahead_flag(m.nav, 0);
  dvdnav_set_PGC_positioning_flag(m.nav, 1);
  m.reader = DVDOpen2(&m, &kReadLogger, folder.c_str());
  return preview;
}

const ShownPicture& DiscPreview::picture() {
  if (pictureDirty_) {
    const Machine& m = *machine_;
    HighlightArea area = state_.highlightArea;
    ComposePicture(m.havePicture ? &m.picture : nullptr, &m.subpicture, m.palette, area, state_.aspect, shown_);
    pictureDirty_ = false;
  }
  return shown_;
}

int DiscPreview::LookUpPgc() const {
  const ifo_handle_t* ifo = nullptr;
  switch (state_.domain) {
    case PlaybackDomain::VideoManagerMenu: ifo = machine_->Ifo(0); break;
    case PlaybackDomain::TitleSetMenu:
    case PlaybackDomain::Title: ifo = machine_->Ifo(state_.titleSet); break;
    default: return 0;
  }
  if (!ifo || state_.cell < 1) return 0;
  auto find = [&](const pgcit_t* table) {
    for (int i = 0; table && i < table->nr_of_pgci_srp; ++i) {
      const pgc_t* pgc = table->pgci_srp[i].pgc;
      if (!pgc || !pgc->cell_playback || state_.cell > pgc->nr_of_cells) continue;
      const cell_playback_t& cell = pgc->cell_playback[state_.cell - 1];
      if (cell.first_sector <= state_.navSector && state_.navSector <= cell.last_sector) return i + 1;
    }
    return 0;
  };
  if (state_.domain == PlaybackDomain::Title) return find(ifo->vts_pgcit);
  for (int lu = 0; ifo->pgci_ut && lu < ifo->pgci_ut->nr_of_lus; ++lu)
    if (const int pgc = find(ifo->pgci_ut->lu[lu].pgcit)) return pgc;
  return 0;
}

void DiscPreview::ReadPosition() {
  dvdnav_t* nav = machine_->nav;
  state_.domain = CurrentDomain(nav);
  state_.title = state_.chapter = 0;
  int32_t title = 0, part = 0, pgc = 0, program = 0;
  if (state_.domain == PlaybackDomain::Title && dvdnav_current_title_info(nav, &title, &part) == DVDNAV_STATUS_OK) {
    state_.title = title;
    state_.chapter = part;
  }
  if (dvdnav_current_title_program(nav, &title, &pgc, &program) == DVDNAV_STATUS_OK && pgc > 0) {
    state_.pgc = pgc;
  } else {
    state_.pgc = LookUpPgc();
  }
}

void DiscPreview::ReadButtons() {
  pci_t* pci = dvdnav_get_current_nav_pci(machine_->nav);
  state_.buttons.clear();
  if (!pci) return;
  state_.navSector = pci->pci_gi.nv_pck_lbn;
  if (!pci->hli.hl_gi.hli_ss) return;
  const int count = std::min<int>(pci->hli.hl_gi.btn_ns, 36);
  for (int i = 0; i < count; ++i) {
    const btni_t& b = pci->hli.btnit[i];
    PreviewButton button;
    button.x0 = b.x_start;
    button.y0 = b.y_start;
    button.x1 = b.x_end;
    button.y1 = b.y_end;
    button.up = b.up;
    button.down = b.down;
    button.left = b.left;
    button.right = b.right;
    button.colourSet = b.btn_coln;
    button.autoAction = b.auto_action_mode != 0;
    std::memcpy(button.command.data(), b.cmd.bytes, 8);
    state_.buttons.push_back(button);
  }
}

void DiscPreview::UpdateHighlight() {
  int32_t button = 0;
  dvdnav_get_current_highlight(machine_->nav, &button);
  state_.selectedButton = button >= 1 && button <= static_cast<int>(state_.buttons.size()) ? button : 0;
  const bool activated = state_.highlight == HighlightKind::Activated;
  HighlightArea area;
  pci_t* pci = dvdnav_get_current_nav_pci(machine_->nav);
  dvdnav_highlight_area_t hl{};
  if (pci && state_.selectedButton &&
      dvdnav_get_highlight_area(pci, state_.selectedButton, activated ? 1 : 0, &hl) == DVDNAV_STATUS_OK) {
    area.shown = true;
    area.x0 = hl.sx;
    area.y0 = hl.sy;
    area.x1 = hl.ex;
    area.y1 = hl.ey;
    area.colours = hl.palette;
    state_.highlight = activated ? HighlightKind::Activated : HighlightKind::Selected;
  } else {
    state_.highlight = HighlightKind::None;
  }
  state_.highlightArea = area;
  pictureDirty_ = true;
}

void DiscPreview::Jumped() {
  Machine& m = *machine_;
  m.video.Reset();
  m.assembler.Reset();
  m.pendingSubpictures.clear();
  m.subpicture.shown = false;
  inStill_ = false;
  state_.still = 0;
  // The buttons of the new place come with its first NAV pack.
  state_.buttons.clear();
  state_.selectedButton = 0;
  state_.highlight = HighlightKind::None;
  state_.highlightArea = HighlightArea{};
  pictureDirty_ = true;
}

void DiscPreview::TakePictures(bool all) {
  Machine& m = *machine_;
  while (m.video.TakePicture(m.incoming)) {
    std::swap(m.picture, m.incoming);
    m.havePicture = true;
    pictureDirty_ = true;
    if (!all) break;
  }
  // Subpictures whose time has come (all of them at a still).
  auto& pending = m.pendingSubpictures;
  std::size_t shown = 0;
  while (shown < pending.size() &&
         (all || m.picture.pts < 0 || pending[shown].first < 0 || pending[shown].first <= m.picture.pts)) {
    m.subpicture = std::move(pending[shown].second);
    ++shown;
    pictureDirty_ = true;
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(shown));
}

PreviewEvent DiscPreview::Apply(const Deferred& deferred) {
  Machine& m = *machine_;
  PreviewEvent event;
  switch (deferred.code) {
    case DVDNAV_STILL_FRAME:
      TakePictures(true);
      state_.still = deferred.stillSeconds;
      ++state_.stillSerial;
      UpdateHighlight();
      event.kind = PreviewEventKind::Still;
      event.newStill = true;
      break;
    case DVDNAV_VTS_CHANGE: {
      Jumped();
      state_.domain = CurrentDomain(m.nav);
      const bool inTitleSet = state_.domain == PlaybackDomain::TitleSetMenu || state_.domain == PlaybackDomain::Title;
      state_.titleSet = inTitleSet && deferred.vts.new_vtsN > 0 ? deferred.vts.new_vtsN : 0;
      state_.aspect = dvdnav_get_video_aspect(m.nav) == 0 ? DisplayAspect::FourByThree : DisplayAspect::SixteenByNine;
      state_.cell = state_.program = 0;
      ReadPosition();
      event.kind = PreviewEventKind::TitleSetChange;
      break;
    }
    case DVDNAV_CELL_CHANGE:
      state_.cell = deferred.cell.cellN;
      state_.program = deferred.cell.pgN;
      ReadPosition();
      event.kind = PreviewEventKind::CellChange;
      break;
    default:  // DVDNAV_STOP
      stopped_ = true;
      state_.domain = PlaybackDomain::Stopped;
      state_.buttons.clear();
      state_.still = 0;
      UpdateHighlight();
      event.kind = PreviewEventKind::Stop;
      break;
  }
  return event;
}

PreviewEvent DiscPreview::Next() {
  Machine& m = *machine_;
  PreviewEvent event;
  if (!m.failure.empty()) {
    event.error = m.failure;
    return event;
  }
  if (stopped_) {
    event.kind = PreviewEventKind::Stop;
    return event;
  }
  for (;;) {
    const bool eventDue = !m.deferred.empty() && m.video.Consumed() >= m.deferred.front().picturesBefore;
    if (!eventDue && m.video.PicturesReady() > 0) {
      TakePictures(false);
      event.kind = PreviewEventKind::Picture;
      return event;
    }
    if (!m.deferred.empty()) {
      const Deferred deferred = m.deferred.front();
      m.deferred.pop_front();
      return Apply(deferred);
    }
    int32_t code = 0, length = 0;
    if (dvdnav_get_next_block(m.nav, m.block, &code, &length) != DVDNAV_STATUS_OK) {
      m.failure = std::string("libdvdnav: ") + dvdnav_err_to_string(m.nav);
      event.error = m.failure;
      return event;
    }
    if (code != DVDNAV_BLOCK_OK && code != DVDNAV_NOP) ++state_.vmSteps;
    switch (code) {
      case DVDNAV_BLOCK_OK:
        for (const PesPayload& payload : ReadPack(m.block)) {
          if (payload.kind == PesPayload::Kind::Video) {
            if (decodeVideo_) m.video.Feed(payload.data, payload.size, payload.pts);
          } else if (m.WantsSubpicture(payload.substream, state_.domain) && m.assembler.Add(payload)) {
            SubpictureBitmap bitmap;
            m.subpictureDecoder.Decode(m.assembler.Unit(), bitmap);
            const bool forcedOnly = state_.domain == PlaybackDomain::Title && (m.subpictureStream & 0x80);
            if (!forcedOnly || bitmap.forced)
              m.pendingSubpictures.emplace_back(m.assembler.UnitPts().value_or(-1), std::move(bitmap));
          }
        }
        break;
      case DVDNAV_NAV_PACKET:
        ReadButtons();
        UpdateHighlight();
        if (m.cellWaitingForNav) {
          m.deferred.push_back(*m.cellWaitingForNav);
          m.cellWaitingForNav.reset();
        }
        break;
      case DVDNAV_STILL_FRAME: {
        if (inStill_) {
          event.kind = PreviewEventKind::Still;
          return event;
        }
        m.video.Drain();
        Deferred still;
        still.stillSeconds = reinterpret_cast<dvdnav_still_event_t*>(m.block)->length;
        m.Defer(code, still);
        inStill_ = true;  // the still is being reached; libdvdnav repeats it meanwhile
        break;
      }
      case DVDNAV_WAIT: dvdnav_wait_skip(m.nav); break;
      case DVDNAV_HOP_CHANNEL:
        Jumped();
        m.deferred.clear();
        m.cellWaitingForNav.reset();
        break;
      case DVDNAV_VTS_CHANGE: {
        m.video.Drain();
        Deferred change;
        change.vts = *reinterpret_cast<dvdnav_vts_change_event_t*>(m.block);
        m.Defer(code, change);
        break;
      }
      case DVDNAV_CELL_CHANGE: {
        Deferred change;
        change.code = code;
        change.cell = *reinterpret_cast<dvdnav_cell_change_event_t*>(m.block);
        // Another program chain, or a cell out of order, is a new stretch
        // of video: what the decoder holds belongs to the old place.
        int32_t title = 0, pgc = 0, program = 0;
        const bool samePgc =
            dvdnav_current_title_program(m.nav, &title, &pgc, &program) == DVDNAV_STATUS_OK && pgc == state_.pgc;
        if (!samePgc || change.cell.cellN != state_.cell + 1) m.video.Drain();
        change.picturesBefore = m.video.Produced();
        if (m.cellWaitingForNav) m.deferred.push_back(*m.cellWaitingForNav);
        m.cellWaitingForNav = change;
        break;
      }
      case DVDNAV_SPU_CLUT_CHANGE:
        std::memcpy(m.palette.data(), m.block, sizeof m.palette);
        pictureDirty_ = true;
        break;
      case DVDNAV_SPU_STREAM_CHANGE:
        m.subpictureStream = reinterpret_cast<dvdnav_spu_stream_change_event_t*>(m.block)->physical_wide;
        break;
      case DVDNAV_HIGHLIGHT:
        UpdateHighlight();
        event.kind = PreviewEventKind::Highlight;
        return event;
      case DVDNAV_STOP:
        m.video.Drain();
        m.Defer(code);
        break;
      default: break;
    }
  }
}

void DiscPreview::EndStill() {
  if (!inStill_ || stopped_) return;
  dvdnav_still_skip(machine_->nav);
  inStill_ = false;
  state_.still = 0;
}

KeyOutcome DiscPreview::Activate(int button) {
  KeyOutcome outcome;
  dvdnav_t* nav = machine_->nav;
  pci_t* pci = dvdnav_get_current_nav_pci(nav);
  if (button < 1 || button > static_cast<int>(state_.buttons.size()) || !pci) {
    if (inStill_ && pci && dvdnav_button_activate(nav, pci) == DVDNAV_STATUS_OK) {
      inStill_ = false;
      state_.still = 0;
      outcome.accepted = true;
      outcome.text = "still ended";
    } else {
      outcome.text = "no button to activate";
    }
    return outcome;
  }
  const std::array<uint8_t, 8> command = state_.buttons[static_cast<std::size_t>(button) - 1].command;
  if (dvdnav_button_select(nav, pci, button) != DVDNAV_STATUS_OK) {
    outcome.text = "button " + std::to_string(button) + " cannot be selected: " + dvdnav_err_to_string(nav);
    return outcome;
  }
  // The activated colours of this button; a jump resets the machine's
  // highlight register, so the area is taken before the command runs.
  state_.highlight = HighlightKind::Activated;
  UpdateHighlight();
  if (dvdnav_button_activate(nav, pci) != DVDNAV_STATUS_OK) {
    state_.highlight = HighlightKind::Selected;
    UpdateHighlight();
    outcome.text = "button " + std::to_string(button) + " cannot be activated: " + dvdnav_err_to_string(nav);
    return outcome;
  }
  outcome.accepted = outcome.activated = true;
  outcome.button = button;
  outcome.command = command;
  outcome.text =
      "button " + std::to_string(button) + ": " + DescribeNavCommand(command) + " (" + NavCommandHex(command) + ")";
  return outcome;
}

KeyOutcome DiscPreview::Press(RemoteKey key) {
  KeyOutcome outcome;
  if (stopped_ || !machine_->failure.empty()) {
    outcome.text = "playback has ended";
    return outcome;
  }
  dvdnav_t* nav = machine_->nav;
  const user_ops_t prohibited = dvdnav_get_restrictions(nav);
  auto refuse = [&](const char* what) {
    outcome.text = std::string(what) + " is prohibited here by the disc";
    return outcome;
  };
  switch (key) {
    case RemoteKey::Up:
    case RemoteKey::Down:
    case RemoteKey::Left:
    case RemoteKey::Right: {
      pci_t* pci = dvdnav_get_current_nav_pci(nav);
      if (!pci || state_.buttons.empty() || state_.selectedButton == 0) {
        outcome.text = "no buttons here";
        return outcome;
      }
      if (prohibited.button_select_or_activate) return refuse("button selection");
      const int before = state_.selectedButton;
      const dvdnav_status_t status = key == RemoteKey::Up     ? dvdnav_upper_button_select(nav, pci)
                                     : key == RemoteKey::Down ? dvdnav_lower_button_select(nav, pci)
                                     : key == RemoteKey::Left ? dvdnav_left_button_select(nav, pci)
                                                              : dvdnav_right_button_select(nav, pci);
      state_.highlight = HighlightKind::Selected;
      UpdateHighlight();
      outcome.accepted = status == DVDNAV_STATUS_OK;
      outcome.button = state_.selectedButton;
      const PreviewButton* selected =
          outcome.button ? &state_.buttons[static_cast<std::size_t>(outcome.button) - 1] : nullptr;
      if (outcome.accepted && selected && selected->autoAction && outcome.button != before) {
        state_.highlight = HighlightKind::Activated;
        UpdateHighlight();
        outcome.activated = true;
        outcome.command = selected->command;
        outcome.text = "button " + std::to_string(outcome.button) +
                       " (auto action): " + DescribeNavCommand(selected->command) + " (" +
                       NavCommandHex(selected->command) + ")";
      } else if (outcome.button == before) {
        outcome.text = "button " + std::to_string(before) + " stays selected";
      } else {
        outcome.text = "button " + std::to_string(outcome.button) + " selected";
      }
      return outcome;
    }
    case RemoteKey::Enter:
      if (prohibited.button_select_or_activate && !state_.buttons.empty()) return refuse("button activation");
      return Activate(state_.selectedButton);
    case RemoteKey::Menu:
    case RemoteKey::TitleMenu: {
      const bool root = key == RemoteKey::Menu;
      if (root ? prohibited.root_menu_call : prohibited.title_menu_call)
        return refuse(root ? "the menu" : "the title menu");
      if (root && dvdnav_menu_call(nav, DVD_MENU_Root) == DVDNAV_STATUS_OK) {
        outcome.text = "root menu called";
      } else if (dvdnav_menu_call(nav, DVD_MENU_Title) == DVDNAV_STATUS_OK) {
        outcome.text = "title menu called";
      } else {
        outcome.text = std::string("no menu to call: ") + dvdnav_err_to_string(nav);
        return outcome;
      }
      outcome.accepted = true;
      return outcome;
    }
    case RemoteKey::NextChapter:
    case RemoteKey::PreviousChapter: {
      const bool next = key == RemoteKey::NextChapter;
      if (next ? prohibited.next_pg_search : prohibited.prev_or_top_pg_search)
        return refuse(next ? "the next chapter" : "the previous chapter");
      const dvdnav_status_t status = next ? dvdnav_next_pg_search(nav) : dvdnav_prev_pg_search(nav);
      outcome.accepted = status == DVDNAV_STATUS_OK;
      outcome.text = outcome.accepted ? (next ? "next chapter" : "previous chapter")
                                      : std::string(next ? "no next chapter" : "no previous chapter");
      return outcome;
    }
    case RemoteKey::Stop:
      if (prohibited.stop) return refuse("stop");
      dvdnav_stop(nav);
      outcome.accepted = true;
      outcome.text = "stop";
      return outcome;
  }
  return outcome;
}

KeyOutcome DiscPreview::PointAt(int x, int y) {
  KeyOutcome outcome;
  pci_t* pci = stopped_ ? nullptr : dvdnav_get_current_nav_pci(machine_->nav);
  if (!pci || state_.buttons.empty()) {
    outcome.text = "no buttons here";
    return outcome;
  }
  const int before = state_.selectedButton;
  if (dvdnav_mouse_select(machine_->nav, pci, x, y) != DVDNAV_STATUS_OK) {
    outcome.text = "no button at " + std::to_string(x) + "," + std::to_string(y);
    return outcome;
  }
  state_.highlight = HighlightKind::Selected;
  UpdateHighlight();
  outcome.accepted = true;
  outcome.button = state_.selectedButton;
  outcome.text =
      "button " + std::to_string(outcome.button) + (outcome.button == before ? " stays selected" : " selected");
  return outcome;
}

KeyOutcome DiscPreview::ClickAt(int x, int y) {
  if (!stopped_ && dvdnav_get_restrictions(machine_->nav).button_select_or_activate) {
    KeyOutcome refused;
    refused.text = "button activation is prohibited here by the disc";
    return refused;
  }
  KeyOutcome pointed = PointAt(x, y);
  if (!pointed.accepted) return pointed;
  return Activate(pointed.button);
}

}  // namespace brambling
