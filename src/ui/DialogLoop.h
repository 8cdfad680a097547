#pragma once

class QDialog;

// Opens a dialog the way NumberInputBox opens: shown without the toolkit's modality, waited for in
// an event loop of its own. The toolkit's modality would block every window shown meanwhile by an
// activation in that loop (a clipboard change, the hot key): the preview window, the alert, the
// input box and the error box must take keys and clicks. The program's windows on screen at the
// opening take no input until the dialog closes (WindowShutter).
//
// Returns the dialog's result code once it has closed (0 when it was destroyed). A dialog that is
// already open is only brought to the front: no second loop, and the answer is 0. When the program
// ends meanwhile (QCoreApplication::quit() ends every loop), the dialog is left open and its result
// so far is returned.
int runDialogLoop(QDialog &dialog);
