#include "console/boxes.h"

#include <string>

#include "app/state.h"
#include "platform/console/console.h"

namespace {

// The help screen's text, one entry per row from row 3; each is padded to
// the box width of 76 when drawn. "\x89" is e-diaeresis and "\x82"
// e-acute in the console's code page.
const char* const HELP_ROWS[] = {
    "",
    "",
    "  ZAVRO filebrowser v 10.9.2 voor Win2K tm 7",
    "",
    "  Enter   Open bestand of map (lezen)      w   (Un)wrap, regels afbreken",
    "      h   Hex- of ASCII-weergave           a   Attributes veranderen ASHR",
    "      x   Afsluiten in huidige map         d   Delete file/map/selectie",
    "  v + p   Verplaatsen + plakken met   Ins/Del  Ga vanuit een geopend",
    "          p in de bestemmingsmap               bestand naar het vorige/",
    "  k + p   Kopi\x89ren, kies en plak               volgende geopende bestand",
    "      r   Renamen                      f + m   Bestand of map maken",
    "  Spatie  Bestand (d\x82-)selecteren,     t + n   TekstEditen van het bestand",
    "          ook met Shift-pijlen             e   Hex-Editen van het bestand",
    "      \\   Andere drive en/of pad       z + Z   Zoeken + case-selective",
    "      l   Label tonen/veranderen          F3   Zoek volgende (of Enter)",
    "  1 - 9   Vergelijk files visueel     2 x F4   In volgende bestand zoeken",
    "      s   Sorteren (-) O N E D G S         b   Blokgrootte 512 bytes hex",
    "      u   Bekijk inhoud ZIP of RAR         i   Instellen hulpprogramma's",
    "          of start het bestand             =   Kopieert naar andere helft",
    "      g   Toont aantal + grootte map       /   Split screen.    Esc = stop",
    "",
};

constexpr int HELP_WIDTH = 76;

}  // namespace

void DrawShadow(int firstColumn, int lastColumn, int firstRow, int lastRow, int foreground,
                int background) {
  // Colours only: whatever the cells show (a wide character, a combining
  // mark) stays as it is.
  SetColors(foreground, background);
  RecolourCells(lastRow, firstColumn, lastColumn - firstColumn + 1);
  for (int row = firstRow; row <= lastRow; ++row) RecolourCells(row, lastColumn, 1);
}

void ShowHelp() {
  MoveCursor(3, KEEP);
  SetColors(15, 2);
  for (const char* text : HELP_ROWS) {
    std::string row = text;
    row.resize(HELP_WIDTH, ' ');
    MoveCursor(KEEP, 3);
    PutLine(row);
  }
  DrawShadow(4, 79, 4, 24, 8, 0);
  WaitKey();
  SetColors(7, 1);
  // Two Tabs make the loop list both halves again and come back to this one.
  if (state.splitScreen == 1) {
    state.keyQueue[0] = KEY_TAB;
    state.keyQueue[1] = KEY_TAB;
    state.queuedKeyCount = 2;
  }
}
