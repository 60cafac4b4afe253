#pragma once

#include <string>
#include <vector>

#include "history/HistoryFiles.h"
#include "image/Messages.h"
#include "settings/AdapterId.h"

// What 通信料金 and 通信記録 read goes into the adapter's history, as what
// k58ta reads does; a history that cannot be written never keeps a reading
// or a clear from being shown: a box says what was not kept.
namespace k58 {

struct WindowHistory {
  const history::Keeper& keeper;
  AdapterId adapter;  // the adapter on the line
};

// What the history had to say (a damaged file moved aside, what was not
// kept or cannot be read), all in one box "履歴"; none: no box.
void WarnHistoryNotes(Messages& messages, const std::vector<std::string>& notes);

// Keeps the readings (none: nothing happens); what could not be kept, or a
// damaged file moved aside, is said in one box.
void KeepReadings(const WindowHistory* history, Messages& messages,
                  const std::vector<history::ChargeReading>& charges,
                  const std::vector<history::LogReading>& logs);

// The log's records as the history keeps them: UTF-8, blank lines left out.
std::vector<std::string> KeptRecords(std::string_view raw);

}  // namespace k58
