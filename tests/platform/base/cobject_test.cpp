#include "afx/cobject.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class Shape : public CObject {
  DECLARE_DYNAMIC(Shape)
 public:
  Shape() = default;
};
IMPLEMENT_DYNAMIC(Shape, CObject)

class Square : public Shape {
  DECLARE_DYNCREATE(Square)
 public:
  Square() = default;
  int side = 3;
};
IMPLEMENT_DYNCREATE(Square, Shape)

// No run-time class of its own: it answers its base's record.
class Plain : public Square {};

TEST(CObjectTest, RuntimeClassChainAndCreation) {
  Square sq;
  Plain plain;
  const CObject& asObject = sq;
  EXPECT_EQ(asObject.GetRuntimeClass(), RUNTIME_CLASS(Square));
  EXPECT_STREQ(RUNTIME_CLASS(Square)->m_lpszClassName, "Square");
  EXPECT_EQ(RUNTIME_CLASS(Square)->m_nObjectSize, static_cast<int>(sizeof(Square)));
  EXPECT_EQ(plain.GetRuntimeClass(), RUNTIME_CLASS(Square));

  EXPECT_TRUE(sq.IsKindOf(RUNTIME_CLASS(Square)));
  EXPECT_TRUE(sq.IsKindOf(RUNTIME_CLASS(Shape)));
  EXPECT_TRUE(sq.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(Shape().IsKindOf(RUNTIME_CLASS(Square)));
  EXPECT_FALSE(sq.IsKindOf(nullptr));

  EXPECT_EQ(RUNTIME_CLASS(Shape)->CreateObject(), nullptr);
  CObject* made = RUNTIME_CLASS(Square)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(Square));
  EXPECT_EQ(static_cast<Square*>(made)->side, 3);
  delete made;  // through the virtual destructor
}

// Reads the array as indexes into `objs` (-1 for null) so a table can state it.
std::vector<int> Contents(const CObArray& a, const std::vector<Shape>& objs) {
  std::vector<int> out;
  for (int i = 0; i < a.GetSize(); ++i) {
    CObject* p = a.GetAt(i);
    out.push_back(p ? static_cast<int>(static_cast<Shape*>(p) - objs.data()) : -1);
  }
  return out;
}

TEST(CObArrayTest, EditsInRangeAndRefusalsOutOfRange) {
  std::vector<Shape> objs(4);
  CObject* const extra = &objs[3];
  struct Case {
    const char* what;
    void (*edit)(CObArray&, CObject*);
    std::vector<int> expect;
  };
  // Every case starts from [0, 1, 2]; `x` is object 3.
  const Case cases[] = {
      {"insert in the middle", [](CObArray& a, CObject* x) { a.InsertAt(1, x); }, {0, 3, 1, 2}},
      {"insert at the end", [](CObArray& a, CObject* x) { a.InsertAt(3, x); }, {0, 1, 2, 3}},
      {"insert twice", [](CObArray& a, CObject* x) { a.InsertAt(0, x, 2); }, {3, 3, 0, 1, 2}},
      {"insert past the end grows with nulls",
       [](CObArray& a, CObject* x) { a.InsertAt(5, x); },
       {0, 1, 2, -1, -1, 3}},
      {"insert at a negative index", [](CObArray& a, CObject* x) { a.InsertAt(-1, x); }, {0, 1, 2}},
      {"remove one", [](CObArray& a, CObject*) { a.RemoveAt(1); }, {0, 2}},
      {"remove two", [](CObArray& a, CObject*) { a.RemoveAt(0, 2); }, {2}},
      {"remove past the end", [](CObArray& a, CObject*) { a.RemoveAt(2, 2); }, {0, 1, 2}},
      {"remove at the size", [](CObArray& a, CObject*) { a.RemoveAt(3); }, {0, 1, 2}},
      {"remove at a negative index", [](CObArray& a, CObject*) { a.RemoveAt(-1); }, {0, 1, 2}},
      {"set in range", [](CObArray& a, CObject* x) { a.SetAt(2, x); }, {0, 1, 3}},
      {"set out of range", [](CObArray& a, CObject* x) { a.SetAt(3, x); }, {0, 1, 2}},
      {"element reference", [](CObArray& a, CObject* x) { a.ElementAt(0) = x; }, {3, 1, 2}},
      {"subscript", [](CObArray& a, CObject* x) { a[1] = x; }, {0, 3, 2}},
      {"remove all", [](CObArray& a, CObject*) { a.RemoveAll(); }, {}},
  };
  for (const Case& c : cases) {
    CObArray a;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.Add(&objs[static_cast<size_t>(i)]), i);
    c.edit(a, extra);
    EXPECT_EQ(Contents(a, objs), c.expect) << c.what;
    EXPECT_EQ(a.GetUpperBound(), a.GetSize() - 1) << c.what;
  }
}

TEST(CObArrayTest, ReadsOutOfRangeAreSafe) {
  Shape s;
  CObArray a;
  a.Add(&s);
  const CObArray& ca = a;
  EXPECT_EQ(a.GetAt(0), &s);
  EXPECT_EQ(ca[0], &s);
  for (int bad : {-1, 1, 1000}) {
    EXPECT_EQ(a.GetAt(bad), nullptr) << bad;
    EXPECT_THROW(a.ElementAt(bad), std::out_of_range) << bad;
    EXPECT_THROW((void)ca[bad], std::out_of_range) << bad;
  }
}

// The array holds pointers only: objects it lists outlive it untouched.
TEST(CObArrayTest, DoesNotOwnItsObjects) {
  auto* sq = new Square;
  {
    CObArray a;
    a.Add(sq);
    a.RemoveAt(0);
    a.Add(sq);
  }
  EXPECT_EQ(sq->side, 3);
  delete sq;
}

}  // namespace
