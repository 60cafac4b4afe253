#include "startup/FactoryReset.h"

#include "startup/IdentifyAdapter.h"

namespace k58 {

std::optional<FactoryResetStep> ResetToFactorySettings(Session& session) {
  // The reset answer is judged in word codes whatever the adapter used before.
  session.link.VerboseCodes = true;
  if (!session.link.SendCommand("AT&F")) return FactoryResetStep::Reset;
  if (!IdentifyAdapter(session)) return FactoryResetStep::Identify;
  return std::nullopt;
}

}  // namespace k58
