// Start-up, the main loop and shutdown of the configurator on Windows.
#include <windows.h>

#include "app/EventQueue.h"
#include "app/MainLoop.h"
#include "app/SensorSystem.h"
#include "app/Win32EventSource.h"
#include "app/Win32Platform.h"
#include "link/Win32SerialPort.h"
#include "link/Win32SystemTimer.h"
#include "ui/Win32ControlSet.h"
#include "ui/Win32Display.h"
#include "ui/Win32Fonts.h"
#include "ui/Win32MessageBoxes.h"
#include "ui/Win32Window.h"

namespace cfg {

namespace {

// Objects are made in start-up order and destroyed in reverse, which is the
// shutdown order: the port, the tooltip window, the window with its
// controls, its class and accelerators, the fonts, the event queue.
void RunConfigurator(HINSTANCE instance) {
  EventQueue events;
  PrepareWindowsPlatform();
  const WindowFonts fonts = WindowFonts::Load();
  ConfiguratorWindow window(instance, events);
  if (!window.Create()) return;

  Win32Display display(window.Controls());
  const AssignedControls assigned = CreateControlSet(window, display, fonts);

  Win32SerialPorts ports;
  Win32SystemTimer timer;
  Win32MessageBoxes boxes;
  SensorSystem sensor({ports, timer, display, boxes}, assigned);
  sensor.discovery.ScanPorts();

  Win32EventSource source(events, window);
  RunMainLoop(source, sensor.controller, sensor.pause);
  sensor.link.Close();  // nothing is sent to the module on the way out
}

}  // namespace

}  // namespace cfg

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  cfg::RunConfigurator(GetModuleHandleA(nullptr));
  ExitProcess(0);
}
