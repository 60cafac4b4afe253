#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CliFixtures.h"
#include "sim/SimServer.h"
#include "sim/SimulatedAdapter.h"
#include "support/SimLine.h"

namespace k58::test {

// Every entry the adapter's firmware has, as two read-outs gave it.
inline void ExpectSameSettings(const SettingsImage& actual, const SettingsImage& expected) {
  for (const EntryDefinition& entry : SettingsImage::Entries()) {
    if (ReadOutFills(entry.reg, expected.RomVersion)) {
      EXPECT_TRUE(actual.SameValue(expected, entry.reg)) << entry.reg;
    }
  }
}

// Simulated adapters on ptys and k58ta run against them by their device path.
class CliPtyRig : public ::testing::Test {
 protected:
  sim::SimServer& Serve(sim::SimConfig config = {}) {
    auto server = std::make_unique<sim::SimServer>(config);
    EXPECT_TRUE(server->Start()) << server->LastError();
    servers_.push_back(std::move(server));
    return *servers_.back();
  }

  CliResult Run(sim::SimServer& adapter, std::vector<std::string> args,
                cli::Language language = cli::Language::English, bool progress = false) {
    args.insert(args.begin(), {"--device", adapter.SlavePath()});
    // The pause before each line and the silence after identifying the
    // adapter are skipped: the lines and their answers are the point here.
    FastForwardClock clock;
    TermiosDevice termios;
    QuietSkippingDevice device(termios, clock);
    return RunK58ta(args, device, clock, language, progress, "", backupFolder, NineUarts(), now);
  }

  // The adapter's settings as a read-out gets them, on a line of its own.
  static SettingsImage ReadBack(sim::SimServer& adapter) {
    const sim::SimConfig config = adapter.Config();
    TermiosDevice device;
    UnpausedClock clock;
    NoEventPump events;
    Session session(device, clock, events);
    SettingsImage image;
    EXPECT_TRUE(device.Open(adapter.SlavePath()) && session.port.PreparePort() &&
                session.port.SetPortSpeed(config.baud));
    session.link.EchoOn = config.echo;
    session.link.VerboseCodes = config.verboseCodes;
    EXPECT_TRUE(ReadSettingsImage(session.link, image));
    session.port.ClosePort();
    return image;
  }

  // The lines an adapter heard that change something: neither the
  // identification nor a query.
  static std::vector<std::string> SetCommands(const sim::SimServer& adapter) {
    std::vector<std::string> commands;
    for (const std::string& line : adapter.Transcript()) {
      if (line != "ATI3" && line != "ATI4" && line != "AT$N0" && !line.ends_with("?"))
        commands.push_back(line);
    }
    return commands;
  }

  // Every entry a dialog writes set unlike the factory's, each to a value
  // its dialog can show; the rest left alone.
  static void Unfactory(sim::SimServer& adapter) {
    adapter.WithAdapter([](sim::SimulatedAdapter& a) {
      for (const EntryPlace& place : EntryPlaces()) {
        const std::string reg(place.reg);
        const std::optional<std::string> factory = a.Value(reg);
        if (!place.group || !factory) continue;
        std::string value;
        if (place.kind == EntryKind::Text) {
          value = FieldText(place.field);
        } else if (place.kind == EntryKind::Address) {
          value = FieldText(place.field) + "/" + FieldText(place.subField, 4);
        } else {
          for (int v : place.values) {
            if (std::to_string(v) != *factory) value = std::to_string(v);
          }
        }
        EXPECT_TRUE(a.SetValue(reg, value)) << reg << " = " << value;
      }
    });
  }

  TempFolder folder;
  // Where k58ta keeps the adapter's settings before a restore.
  std::string backupFolder = folder.File("backups");
  // The local time k58ta dates and names its backups by.
  LocalClock now = FixedLocalTime;

 private:
  std::vector<std::unique_ptr<sim::SimServer>> servers_;
};

}  // namespace k58::test
