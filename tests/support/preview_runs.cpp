/*
 * Drives a DiscPreview by pulling events until it comes to rest, then condenses its state into a
 * PreviewLanding that tests can compare or print. WalkInChild puts the parts together in a child
 * process: open, run to rest, then alternate one input with another run.
 */
#include "support/preview_runs.h"

namespace brambling::test {

PreviewRun RunToRest(DiscPreview& preview, bool stopInTitle, long stepBudget) {
  PreviewRun run;
  // Counting from the current value gives every call its own budget, though the preview keeps one
  // running total.
  const long start = preview.state().vmSteps;
  while (preview.state().vmSteps - start < stepBudget) {
    const PreviewEvent event = preview.Next();
    switch (event.kind) {
      case PreviewEventKind::Picture: ++run.pictures; break;
      case PreviewEventKind::Still:
        // Only an endless still is a resting place; a timed one is ended at once, without waiting.
        if (preview.state().still == kEndlessStill) {
          run.rest = PreviewRun::Rest::Still;
          return run;
        }
        ++run.timedStills;
        preview.EndStill();
        break;
      case PreviewEventKind::CellChange:
        if (stopInTitle && preview.state().domain == PlaybackDomain::Title) {
          run.rest = PreviewRun::Rest::InTitle;
          return run;
        }
        break;
      case PreviewEventKind::Stop: run.rest = PreviewRun::Rest::Stopped; return run;
      case PreviewEventKind::Error:
        run.rest = PreviewRun::Rest::Failed;
        run.error = event.error;
        return run;
      default: break;
    }
  }
  run.rest = PreviewRun::Rest::OutOfSteps;
  return run;
}

PreviewLanding LandingOf(const DiscPreview& preview, const PreviewRun& run) {
  PreviewLanding landing;
  const PlaybackState& s = preview.state();
  // Running out of steps counts as Fails, like an error.
  landing.ending = run.rest == PreviewRun::Rest::Still || run.rest == PreviewRun::Rest::InTitle ? Ending::Rests
                   : run.rest == PreviewRun::Rest::Stopped                                      ? Ending::Stops
                                                                                                : Ending::Fails;
  landing.domain = s.domain;
  landing.titleSet = s.titleSet;
  landing.title = s.title;
  landing.chapter = s.chapter;
  landing.pgc = s.pgc;
  landing.buttonCount = static_cast<int>(s.buttons.size());
  landing.button = s.selectedButton;
  landing.pictures = run.pictures;
  return landing;
}

std::string DescribeLanding(const PreviewLanding& l) {
  return std::string(EndingName(l.ending)) + " in " + PlaybackDomainName(l.domain) + " title-set " +
         std::to_string(l.titleSet) + " title " + std::to_string(l.title) + " chapter " + std::to_string(l.chapter) +
         " pgc " + std::to_string(l.pgc) + " button " + std::to_string(l.button) + "/" + std::to_string(l.buttonCount) +
         " after " + std::to_string(l.pictures) + " pictures";
}

PreviewLanding WalkInChild(const std::string& folder, const std::vector<WalkStep>& steps) {
  return RunInChild<PreviewLanding>([&] {
    std::string error;
    auto preview = DiscPreview::Open(folder, &error);
    // A folder that does not open and an input that is not accepted both yield the default
    // landing, with ending Fails.
    if (!preview) return PreviewLanding{};
    PreviewRun run = RunToRest(*preview);
    for (const WalkStep& step : steps) {
      // Once playback has stopped, failed or run out of steps, the remaining inputs are dropped
      // and that state is reported.
      if (run.rest != PreviewRun::Rest::Still && run.rest != PreviewRun::Rest::InTitle) break;
      const KeyOutcome outcome = step.click ? preview->ClickAt(step.x, step.y) : preview->Press(step.key);
      if (!outcome.accepted) return PreviewLanding{};
      run = RunToRest(*preview);
    }
    // The picture count covers just the last run, since run is replaced after each step.
    return LandingOf(*preview, run);
  });
}

}  // namespace brambling::test
