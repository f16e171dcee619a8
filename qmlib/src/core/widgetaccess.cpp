// The registration points of TWidgetAccess and TWindowMedia.
#include "widgetaccess.h"

namespace {

// Get returns a static fallback until Set registers an object, so it never returns null;
// Set(nullptr) brings the fallback back, and registered objects are not owned here.
TWidgetAccess gNoWidgets;
TWidgetAccess* sWidgets = nullptr;
TWindowMedia gNoMedia;
TWindowMedia* sMedia = nullptr;

}  // namespace

TWidgetAccess* TWidgetAccess::Get() { return sWidgets ? sWidgets : &gNoWidgets; }
void TWidgetAccess::Set(TWidgetAccess* access) { sWidgets = access; }

TWindowMedia* TWindowMedia::Get() { return sMedia ? sMedia : &gNoMedia; }
void TWindowMedia::Set(TWindowMedia* media) { sMedia = media; }
