#include "preview/disc_preview.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "mux/disc_file_names.h"
#include "platform/host_files.h"
#include "preview/disc_machine.h"

extern "C" {
#include <libavutil/log.h>
}

namespace brambling {

namespace {

std::string Upper(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The entry of folder whose name is name without regard to case, or "".
std::string FindEntry(const std::string& folder, const std::string& name) {
  for (const std::string& entry : HostFolderNames(folder))
    if (Upper(entry) == name) return folder + "/" + entry;
  return "";
}

// A clear word for what the folder is, or "" when libdvdnav may try it.
std::string FolderProblem(const std::string& folder, PreviewFailure* failure) {
  *failure = PreviewFailure::NoFolder;
  if (!HostPathExists(folder)) return folder + " does not exist";
  if (!HostFolderExists(folder)) return "";  // a disc image or a device: libdvdread decides
  if (!FindEntry(folder, VideoManagerFileName("IFO")).empty()) return "";
  const std::string inner = FindEntry(folder, "VIDEO_TS");
  if (!inner.empty() && HostFolderExists(inner) && !FindEntry(inner, VideoManagerFileName("IFO")).empty()) return "";
  *failure = PreviewFailure::NotADisc;
  return folder + " is not a DVD-Video folder (it has no VIDEO_TS.IFO)";
}

}  // namespace

DiscPreview::DiscPreview() : machine_(std::make_unique<Machine>()) {}
DiscPreview::~DiscPreview() = default;

std::unique_ptr<DiscPreview> DiscPreview::Open(const std::string& folder, std::string* error, PreviewFailure* failure) {
  PreviewFailure why = PreviewFailure::None;
  if (const std::string problem = FolderProblem(folder, &why); !problem.empty()) {
    if (error) *error = problem;
    if (failure) *failure = why;
    return nullptr;
  }
  if (failure) *failure = PreviewFailure::CannotPlay;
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
  if (failure) *failure = PreviewFailure::None;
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
    event.failure = m.failureKind;
    return event;
  }
  if (stopped_) {
    event.kind = PreviewEventKind::Stop;
    return event;
  }
  // Blocks read in this call since playback last moved on (a picture, an
  // event, or the NAV pack of another VOBU).
  long idleBlocks = 0;
  for (;;) {
    if (++idleBlocks > blockBudget_) {
      m.failure = "no picture or still after " + std::to_string(blockBudget_) + " blocks";
      m.failureKind = PreviewFailure::NoPicture;
      event.error = m.failure;
      event.failure = m.failureKind;
      return event;
    }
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
      m.failureKind = PreviewFailure::PlayerError;
      event.error = m.failure;
      event.failure = m.failureKind;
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
      case DVDNAV_NAV_PACKET: {
        const uint32_t before = state_.navSector;
        ReadButtons();
        if (state_.navSector != before) idleBlocks = 0;
        UpdateHighlight();
        if (m.cellWaitingForNav) {
          m.deferred.push_back(*m.cellWaitingForNav);
          m.cellWaitingForNav.reset();
        }
        break;
      }
      case DVDNAV_STILL_FRAME: {
        if (inStill_) {
          // A command that left the disc where it was: the activated
          // button is shown selected again.
          if (state_.highlight == HighlightKind::Activated) {
            state_.highlight = HighlightKind::Selected;
            UpdateHighlight();
          }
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

}  // namespace brambling
