#pragma once

namespace k58 {

// Firmware thresholds. Versions are compared in 32-bit floating point, and a
// version equal to a threshold reaches it (1.10 reaches 1.1).
inline constexpr float kFirmware11 = 1.1f;
inline constexpr float kFirmware12 = 1.2f;
inline constexpr float kFirmware13 = 1.3f;
inline constexpr float kFirmware14 = 1.4f;
inline constexpr float kFirmware15 = 1.5f;
inline constexpr float kFirmware16 = 1.6f;

inline bool FirmwareReaches(float romVersion, float threshold) { return !(romVersion < threshold); }

}  // namespace k58
