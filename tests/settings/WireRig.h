#pragma once

#include <gtest/gtest.h>

#include "image/ReadSettingsImage.h"
#include "support/SimLine.h"

namespace k58 {

// A session on a simulated adapter over a pty with its settings read and the
// read-out's lines forgotten, so that the transcript holds only what a
// dialog's writer sends.
inline ::testing::AssertionResult ConnectAndRead(SimLine& line, const sim::SimConfig& config) {
  if (!line.Connect(config)) return ::testing::AssertionFailure() << "no simulated line";
  if (!ReadSettingsImage(line.session.link, line.session.image))
    return ::testing::AssertionFailure() << "read-out failed";
  line.server->ClearTranscript();
  return ::testing::AssertionSuccess();
}

}  // namespace k58
