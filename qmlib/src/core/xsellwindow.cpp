// TXSellWindow: class identity and factory.
#include "xsellwindow.h"

QM_IMPLEMENT_WINDOW_CLASS(TXSellWindow, TWindow)
