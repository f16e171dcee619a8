-- Run when the window is asked to close: shows the quit confirmation over whatever is on
-- screen and returns at once; the confirmation's own buttons end the program or close it.
ShowQuitConfirm()
