#pragma once
// Hands the primary screen's logical DPI to platform/ScreenMetrics. Called
// once by each program at start-up (QtUi's constructor calls it as well).

namespace platform {

void installScreenMetrics();

}  // namespace platform
