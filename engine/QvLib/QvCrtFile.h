// The wide-path file and folder functions of the C runtime's extensions, on POSIX.
//
// Each converts its wide path to UTF-8 and makes the one system call of its name; results follow the
// runtime: 0 for success, the call's -1 or an error number otherwise (22 invalid argument, 34 does not
// fit). _wmktemp_s reserves the name it makes by creating the file (mkstemp: O_EXCL, mode 0600), so
// two callers never receive the same name; callers open that file rather than create it again.
#pragma once

#include <cstdio>
#include <sys/stat.h>

int fopen_s(FILE** stream, const char* path, const char* mode);
// 0 with the stream, 1 when the open failed, 22 for a null argument.
int _wfopen_s(FILE** stream, const wchar_t* path, const wchar_t* mode);
FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int share);

int _wunlink(const wchar_t* path);
int _wremove(const wchar_t* path);
int _wrename(const wchar_t* from, const wchar_t* to);  // same volume only
int _waccess(const wchar_t* path, int mode);
int _wchdir(const wchar_t* path);
int _wrmdir(const wchar_t* path);
// target: the text the link holds; link: where the link is made.
int _wsymlink(const wchar_t* target, const wchar_t* link);
int _wmkdir(const wchar_t* path);               // mode 0700
int _wchmod(const wchar_t* path, int mode);     // only the owner's read and write bits (0600) of mode
int _wstat32i64(const wchar_t* path, struct stat* st);  // lstat: a final link is described itself
// Reads a link's text into buf (size in wide characters, terminated); the byte count or -1.
int _treadlink(const wchar_t* path, wchar_t* buf, int size);
// Replaces the trailing "XXXXXX" of the template and creates the file empty (0600). 0, 22 for a bad
// template or buffer, 80 when the new name does not fit, else the errno of the creation.
int _wmktemp_s(wchar_t* templ, unsigned long size);
// Answers only the folder request (drive, name and extension null): the folder of the path and "/".
int _wsplitpath_s(const wchar_t* path, wchar_t* drive, unsigned long drive_size, wchar_t* dir,
                  unsigned long dir_size, wchar_t* name, unsigned long name_size, wchar_t* ext,
                  unsigned long ext_size);
// The current folder; a null buffer is allocated (malloc) with max(size, length + 1) characters.
wchar_t* _wgetcwd(wchar_t* buf, int size);
// The same, with size in bytes (4 per character); the drive is not read.
wchar_t* _wgetdcwd(int drive, wchar_t* buf, int size);
char* _getdcwd(int drive, char* buf, int size);
int _getdrive();
long _get_osfhandle(int fd);
