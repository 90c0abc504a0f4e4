// The framework's exception family. Thrown by pointer and released with
// Delete(), as the framework does.
#pragma once

#include "afx/cobject.h"
#include "afx/cstring.h"
#include "w32/base.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)

 public:
  CException() = default;
  ~CException() override = default;
  // Copies the error text (at most maxLen-1 characters); FALSE when none.
  virtual w32::BOOL GetErrorMessage(char* buf, w32::UINT maxLen,
                                    w32::UINT* helpContext = nullptr) const;
  void Delete() { delete this; }
};

class CMemoryException : public CException {
 public:
  w32::BOOL GetErrorMessage(char* buf, w32::UINT maxLen,
                            w32::UINT* helpContext = nullptr) const override;
};

class CFileException : public CException {
 public:
  enum Cause {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };
  explicit CFileException(int cause = none, w32::LONG osError = -1, const char* fileName = nullptr)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
  w32::BOOL GetErrorMessage(char* buf, w32::UINT maxLen,
                            w32::UINT* helpContext = nullptr) const override;
  static int OsErrorToException(w32::LONG osError);

  int m_cause;
  w32::LONG m_lOsError;
  CString m_strFileName;
};

// Throws a new CMemoryException (by pointer).
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowFileException(int cause, w32::LONG osError = -1,
                                        const char* fileName = nullptr);
