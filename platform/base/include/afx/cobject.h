// The framework's root object class CObject with its run-time class records,
// and CObArray, the growable array of object pointers.
//
// A class that wants run-time class information declares DECLARE_DYNAMIC (or
// DECLARE_DYNCREATE when it can be made from its record) in its body and
// IMPLEMENT_DYNAMIC (IMPLEMENT_DYNCREATE) in one source file; RUNTIME_CLASS
// names the record. Serialisation has a slot but no archive behind it.
#pragma once

#include <vector>

#include "w32/base.h"

class CObject;
class CArchive;

// The description of a class: its name, size, maker (null when the class
// cannot be made from its record) and base class record (null for CObject).
struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new object of the class, or null when the class is not creatable.
  CObject* CreateObject() const;
  // TRUE when this class is `base` or derives from it.
  w32::BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)             \
 public:                                        \
  static const CRuntimeClass class##class_name; \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define NVR_IMPLEMENT_RUNTIMECLASS(class_name, base_name, create)                               \
  const CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), create, \
                                                       RUNTIME_CLASS(base_name)};               \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_name) \
  NVR_IMPLEMENT_RUNTIMECLASS(class_name, base_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)               \
  CObject* class_name::CreateObject() { return new class_name; } \
  NVR_IMPLEMENT_RUNTIMECLASS(class_name, base_name, &class_name::CreateObject)

// Objects are not copyable through the root class; a derived class that
// wants copies writes its own copy constructor.
class CObject {
 public:
  // Slot order: run-time class, destructor, serialisation.
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  // Nothing to store at the root.
  virtual void Serialize(CArchive& ar);

  // TRUE when the object's class is `cls` or derives from it.
  w32::BOOL IsKindOf(const CRuntimeClass* cls) const;

  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;

 public:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

// An array of object pointers. It never owns what it points at: removing
// an entry or destroying the array deletes no object.
//
// Indexes out of range are refused rather than touching memory outside the
// array: GetAt answers null, SetAt and RemoveAt do nothing, ElementAt and
// operator[] throw std::out_of_range. InsertAt past the end grows the array
// with null entries up to the index, as the framework's array does.
class CObArray : public CObject {
 public:
  CObArray() = default;
  ~CObArray() override = default;

  int GetSize() const { return static_cast<int>(m_items.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  CObject* GetAt(int index) const;
  void SetAt(int index, CObject* element);
  CObject*& ElementAt(int index);
  CObject* operator[](int index) const;
  CObject*& operator[](int index) { return ElementAt(index); }
  // Appends and answers the new entry's index.
  int Add(CObject* element);
  // Inserts `count` copies of `element` at `index`, later entries moving up.
  void InsertAt(int index, CObject* element, int count = 1);
  // Takes `count` entries out from `index`; refused unless all are in range.
  void RemoveAt(int index, int count = 1);
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<CObject*> m_items;
};
