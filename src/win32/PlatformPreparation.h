#pragma once

namespace cfg {

// What the Windows platform needs before the first window: the common
// controls (tooltips among them) for the controls and the message boxes, and COM.
void PrepareWindowsPlatform();

}  // namespace cfg
