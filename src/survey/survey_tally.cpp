/*
 * Records a run's first library failure in the caller's tally, when one is given.
 */
#include "survey/survey_tally.h"

namespace nimbrel {

void noteLibraryFailure(SurveyTally* tally, LibraryFailure site, std::int16_t rc,
                        std::u16string_view rcText) {
    // Once a problem is kept, later failures leave the tally as it is.
    if (tally == nullptr || !tally->problem.empty()) {
        return;
    }
    tally->problem = libraryFailureText(site, rcText);
    tally->rc = rc;
    tally->rcText = rcText;
    tally->signOnRefused = site == LibraryFailure::SignOn;
}

}  // namespace nimbrel
