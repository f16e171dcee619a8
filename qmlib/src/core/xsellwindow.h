// TXSellWindow: the cross-sell window, registered with the window script as the window type
// "XSellWindow". This is its class identity; its behaviour is that of a plain window.
#pragma once

#include "window.h"

QM_DECLARE_WINDOW_FACTORY(TXSellWindow)

class TXSellWindow : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TXSellWindow)
};
