#include "afx/cobject.h"

#include <stdexcept>

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

w32::BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  if (!base) return w32::FALSE;
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
    if (c == base) return w32::TRUE;
  }
  return w32::FALSE;
}

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

w32::BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject* CObArray::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return m_items[static_cast<size_t>(index)];
}

void CObArray::SetAt(int index, CObject* element) {
  if (index < 0 || index >= GetSize()) return;
  m_items[static_cast<size_t>(index)] = element;
}

CObject*& CObArray::ElementAt(int index) {
  if (index < 0 || index >= GetSize()) throw std::out_of_range("CObArray index out of range");
  return m_items[static_cast<size_t>(index)];
}

CObject* CObArray::operator[](int index) const {
  if (index < 0 || index >= GetSize()) throw std::out_of_range("CObArray index out of range");
  return m_items[static_cast<size_t>(index)];
}

int CObArray::Add(CObject* element) {
  m_items.push_back(element);
  return GetSize() - 1;
}

void CObArray::InsertAt(int index, CObject* element, int count) {
  if (index < 0 || count <= 0) return;
  if (index > GetSize()) m_items.resize(static_cast<size_t>(index), nullptr);
  m_items.insert(m_items.begin() + index, static_cast<size_t>(count), element);
}

void CObArray::RemoveAt(int index, int count) {
  if (index < 0 || count < 0 || count > GetSize() - index) return;
  m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
}
