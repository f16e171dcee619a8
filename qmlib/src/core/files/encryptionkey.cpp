// The build's encryption key text.
#include "files/encryptionkey.h"

#ifndef QM_ENCRYPTION_KEY
#error "QM_ENCRYPTION_KEY is set by qmlib/CMakeLists.txt"
#endif

char const* BuildEncryptionKey() { return QM_ENCRYPTION_KEY; }
