// The C-style file API: thin functions over a heap TFile.
#include "files/qmfile.h"

// Forwards stdio-style calls to a heap-allocated TFile. qm_open creates it and hands it over only
// if Open succeeds, and qm_close deletes it, so each handle needs one qm_close. A null handle
// gives a failure value or does nothing.
TFile* qm_open(char const* name, eFileMode mode) {
    TFile* file = new TFile;
    if (!file->Open(name ? name : "", mode)) {
        delete file;
        return nullptr;
    }
    return file;
}

void qm_close(TFile* file) {
    delete file;
}

unsigned long qm_read(TFile* file, void* buffer, unsigned long count) {
    return file ? file->Read(buffer, count) : 0;
}

unsigned long qm_write(TFile* file, void const* buffer, unsigned long count) {
    return file ? file->Write(buffer, count) : 0;
}

int qm_seek(TFile* file, long offset, eFileSeek origin) {
    return file ? file->Seek(offset, origin) : -1;
}

long qm_tell(TFile* file) {
    return file ? file->Tell() : -1;
}

bool qm_eof(TFile* file) {
    return !file || file->AtEOF();
}

int qm_getc(TFile* file) {
    if (!file || !file->IsValid() || file->AtEOF())
        return -1;
    // Unsigned, so that a byte 0xff returns 255 and stays distinct from the -1 for the end.
    unsigned char byte;
    return file->Read(&byte, 1) == 1 ? byte : -1;
}

void qm_ungetc(TFile* file) {
    if (file)
        file->Unget();
}

char* qm_gets(TFile* file, char* buffer, int size) {
    if (!file || !file->IsValid() || !buffer || size <= 0)
        return nullptr;
    int stored = 0;
    // One place is kept for the NUL: size 4 stores at most three bytes.
    while (stored < size - 1) {
        unsigned char byte;
        if (file->Read(&byte, 1) != 1)
            break;
        buffer[stored++] = static_cast<char>(byte);
        if (byte == '\n' || byte == '\r')
            break;
    }
    buffer[stored] = '\0';
    // With size 1 the loop never reads, so an empty result does not mean the end was reached.
    if (stored == 0 && size > 1)
        return nullptr;
    return buffer + stored;
}

bool qm_error(TFile* file) {
    return !file || !file->IsValid();
}
