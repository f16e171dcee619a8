// The program's encryption key text, a setting of the build (CMake cache variable
// QM_ENCRYPTION_KEY). The game hands it to the configuration as "encryptionkey" at start-up;
// everything the program enciphers can only be read back under the same value.
#pragma once

char const* BuildEncryptionKey();
