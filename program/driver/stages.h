#pragma once
// The stages of one pass, in the order the main routine runs them.  Each
// works on the program-wide store.

namespace niwelak {

// Input mode and filter switch with their echo and confirmation (the restart
// point of a pass); sets IFILTR = 0 when IST != 0.
void askInputMode();
// Half length of the tyre contact patch, when IFILTR = 1.
void askTyreHalfLength();
// Measured-input grid dialogue and its message; ends the program.
[[noreturn]] void runMeasuredInput();
// Grid defaults, band question and entry, derived parameters, parameter
// display and the loop for changing DEX, DEY, WL, WU.
void askGridAndBand();
// PSD source, road class code, WE and GWM0.
void chooseRoadClass();
// The coherence coefficient WKO.
void askCoherence();
// Road spectrum on the frequency grid, tyre filter, optional display.
void evaluateSpectrum();
// Generation, listing, profile, results-file block, slopes, statistics.
void generateAndReport();

// One whole pass, from the title to the last statistics.
void runPass();
// The decision at the end of a pass: true to finish.
bool decideToFinish();
void showRestartBanner();
void showClosingBanner();

}  // namespace niwelak
