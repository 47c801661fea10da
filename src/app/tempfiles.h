// The names of every temporary file, in one place. Per-instance files carry
// the slot digit ("Z" + slotDigit + "105-" + tail); a routine opens one by
// its temp-folder path and names it in a command line by its "%temp%" form,
// which the command interpreter expands:
//
//     RunCommand("chkdsk C:>" + SlotFileInCommand(CHKDSK_TAIL));
//     TextFile* f = OpenTextRead(SlotFilePath(CHKDSK_TAIL));
//
// The slot digit must be claimed (state.slotDigit) before any of these is used.
#pragma once

#include <string>

// Tails of the per-instance files.
inline constexpr const char* LISTING_BATCH_TAIL = "0$.bat";  // the listing's dir batch
inline constexpr const char* RAW_LISTING_TAIL = "0$.bin";    // raw dir output; marks the slot taken
inline constexpr const char* LISTING_TAIL = "1$.bin";        // the filtered listing, line n = entry n
inline constexpr const char* RIGHT_LISTING_TAIL = "7$.bin";  // the same for the right half of a split screen
inline constexpr const char* DESTINATION_TAIL = "2$.bin";    // copy destination dir; label answers
inline constexpr const char* CHKDSK_TAIL = "4$.bin";         // chkdsk output for the footer
inline constexpr const char* TOTALS_TAIL = "5$.bin";         // folder totals
inline constexpr const char* FOLDERS_FIRST_TAIL = "6$.bin";  // the two dir outputs of a folders-first listing
// The path change's listings of each folder on the way and the move's
// "if exist" answer: each copy its own, or one copy's answer could reach
// another's question.
inline constexpr const char* PATH_PROBE_TAIL = "P$.bin";

// The per-instance files in the order shutdown deletes them.
inline constexpr const char* SLOT_FILE_TAILS[] = {LISTING_BATCH_TAIL, RAW_LISTING_TAIL, LISTING_TAIL,
                                                  DESTINATION_TAIL,   CHKDSK_TAIL,      TOTALS_TAIL,
                                                  FOLDERS_FIRST_TAIL, PATH_PROBE_TAIL, RIGHT_LISTING_TAIL};

// Files without a slot digit, shared by every copy.
inline constexpr const char* ARCHIVE_LISTING_NAME = "ZV1$T105.$0$";  // relative: lands in the folder shown
inline constexpr const char* START_COPY_PREFIX = "8173_";        // copy of a started file, in the folder shown
inline constexpr const char* EXIT_BATCH_NAME = "ZV105-0$.bat";   // left in temp for the command prompt

// "Z" + slotDigit + "105-" + tail, as a bare name.
std::string SlotFileName(const std::string& tail);
// The same file in the temp folder, as the program opens it itself.
std::string SlotFilePath(const std::string& tail);
// A file of another slot in the temp folder (start-up clears the slots of
// copies that are gone).
std::string OtherSlotFilePath(char digit, const std::string& tail);
// The same file as it stands in a command line: "%temp%\Z0105-...".
std::string SlotFileInCommand(const std::string& tail);
// A shared file in the temp folder, as opened and as written into a command.
std::string SharedFilePath(const std::string& name);
std::string SharedFileInCommand(const std::string& name);
