// The tray menu's save command.
#include "app/capture_window.h"

void CaptureWnd::ShowSaveAsDialog() {}
