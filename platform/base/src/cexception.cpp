#include "afx/cexception.h"

#include <cerrno>

namespace {
w32::BOOL CopyMessage(const char* text, char* buf, w32::UINT maxLen) {
  if (!buf || maxLen == 0) return w32::FALSE;
  w32::lstrcpynA(buf, text, static_cast<int>(maxLen));
  return w32::TRUE;
}
}  // namespace

IMPLEMENT_DYNAMIC(CException, CObject)

w32::BOOL CException::GetErrorMessage(char* buf, w32::UINT maxLen, w32::UINT*) const {
  if (buf && maxLen) buf[0] = '\0';
  return w32::FALSE;
}

w32::BOOL CMemoryException::GetErrorMessage(char* buf, w32::UINT maxLen, w32::UINT*) const {
  return CopyMessage("Out of memory.", buf, maxLen);
}

w32::BOOL CFileException::GetErrorMessage(char* buf, w32::UINT maxLen, w32::UINT*) const {
  static const char* const kText[] = {"No error occurred.",
                                      "An unspecified error occurred.",
                                      "was not found.",
                                      "contains an incorrect path.",
                                      "could not be opened because there are too many open files.",
                                      "Access to the file was denied.",
                                      "An incorrect file handle was used.",
                                      "The current working directory cannot be removed.",
                                      "There are no more directory entries.",
                                      "An error occurred while setting the file pointer.",
                                      "A hardware I/O error was reported.",
                                      "A sharing violation occurred.",
                                      "A locking violation occurred.",
                                      "The disk is full.",
                                      "An attempt was made to access beyond the end of the file."};
  int cause = (m_cause >= 0 && m_cause <= endOfFile) ? m_cause : genericException;
  CString text =
      m_strFileName.IsEmpty() ? CString(kText[cause]) : m_strFileName + " " + kText[cause];
  return CopyMessage(text, buf, maxLen);
}

int CFileException::OsErrorToException(w32::LONG osError) {
  switch (static_cast<w32::DWORD>(osError)) {
    case w32::ERROR_FILE_NOT_FOUND:
      return fileNotFound;
    case w32::ERROR_PATH_NOT_FOUND:
    case w32::ERROR_INVALID_NAME:
      return badPath;
    case w32::ERROR_TOO_MANY_OPEN_FILES:
      return tooManyOpenFiles;
    case w32::ERROR_ACCESS_DENIED:
      return accessDenied;
    case w32::ERROR_INVALID_HANDLE:
      return invalidFile;
    case w32::ERROR_SHARING_VIOLATION:
      return sharingViolation;
    case w32::ERROR_DISK_FULL:
      return diskFull;
    case w32::ERROR_HANDLE_EOF:
      return endOfFile;
    default:
      return genericException;
  }
}

void AfxThrowMemoryException() { throw new CMemoryException(); }

void AfxThrowFileException(int cause, w32::LONG osError, const char* fileName) {
  throw new CFileException(cause, osError, fileName);
}
