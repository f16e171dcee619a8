// Closing the audio output without waiting for it. Stopping an OpenAL device joins its mixer
// thread, which may be asleep for up to half a mixing period (about 12 ms with the default
// period); the sound manager hands that wait to a thread of its own, and the platform's teardown
// collects it last, after the window and the renderer have gone down meanwhile.
#pragma once

// Destroys the context and closes its device on a closing thread. A close still running from
// before is finished first, so at most one runs.
void qmCloseAudioOutputInBackground(void* context, void* device);

// Waits until a close begun above has finished; returns at once when none runs.
void qmFinishAudioOutputClose();

// The wait before the process may leave: as above, except for the null output, whose close a
// process that ends meanwhile may cut short (the next output opened, or the program's statics
// going, still wait for it).
void qmFinishAudioOutputCloseBeforeLeaving();
