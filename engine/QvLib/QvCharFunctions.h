// The character, code-page and module functions of the Win32 layer that the strings need: code-page
// conversions (code pages are ignored, narrow text is UTF-8), character classes and case mapping, the
// string-resource loader and the module functions. A Win32 boolean is true for success.
#pragma once

namespace QvLib {

// String resources do not exist on this platform. A program (or a test) may set a table that the
// loader consults; without one, or for an id it lacks, loading reports an assertion and gives 0.
using QvStringTable = const wchar_t* (*)(void* module, unsigned int id);
QvStringTable QvSetStringTable(QvStringTable table);

int QvLoadString(void* module, unsigned int id, wchar_t* buffer, int size);
// The same without the report (for loaders that may miss).
int QvLoadStringIfExists(void* module, unsigned int id, wchar_t* buffer, int size);

int QvMultiByteToWideChar(unsigned int codePage, unsigned int flags, const char* text, int n, wchar_t* out,
                          int outSize);
int QvWideCharToMultiByte(unsigned int codePage, unsigned int flags, const wchar_t* text, int n, char* out,
                          int outSize, const char* defaultChar, bool* usedDefault);
bool QvOemToCharBuff(const char* src, char* dst, unsigned int size);
bool QvOemToChar(const char* src, char* dst);
bool QvCharToOem(const char* src, char* dst);
bool QvIsCharAlphaNumeric(wchar_t c, bool narrowOnly);
wchar_t QvCharUpper(wchar_t c);
wchar_t QvCharLower(wchar_t c);

void* QvGetProcAddress(void* module, const char* name);
void* QvGetModuleHandle(const wchar_t* name = nullptr);
bool QvIsWin64();
unsigned int QvSetErrorMode(unsigned int mode);
int QvGetRegistryValue(const wchar_t* section, const wchar_t* key, int defaultValue);

}  // namespace QvLib

// The Win32 names the engine calls.
int MultiByteToWideChar(unsigned int codePage, unsigned int flags, const char* text, int n, wchar_t* out,
                        int outSize);
int WideCharToMultiByte(unsigned int codePage, unsigned int flags, const wchar_t* text, int n, char* out,
                        int outSize, const char* defaultChar, bool* usedDefault);
bool OemToCharBuffA(const char* src, char* dst, unsigned int size);
bool CharToOemBuffA(const char* src, char* dst, unsigned int size);
bool OemToCharA(const char* src, char* dst);
bool CharToOemA(const char* src, char* dst);
bool IsCharAlphaNumericW(wchar_t c);
bool IsCharAlphaNumericA(char c);
int LoadStringW(void* module, unsigned int id, wchar_t* buffer, int size);
void* GetProcAddress(void* module, const char* name);
void* GetModuleHandleW(const wchar_t* name);
