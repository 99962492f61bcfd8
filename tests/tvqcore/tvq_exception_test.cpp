// The core library's exceptions and counted object.
#include "tvq_exception.h"

#include <gtest/gtest.h>

#include <string>

#include "tvq_counted_object.h"

using namespace TVQCore;

// Builds exceptions and a counted object directly, without throwing, and checks what they report.
// A long message is cut to 511 units, a copy keeps the message, function and line, and a null
// message reads back as empty text. The count is just a number: bringing it to zero leaves the
// object alive, and a separate destroy call ends it.
TEST(TVQException, LongMessageKeepsItsFirst511Units) {
  std::u16string six100(600, u'm');
  TVQOverflowException e(six100.c_str(), "f", u"file", 7);
  EXPECT_EQ(std::u16string(e.message()).size(), 511u);
  TVQOverflowException copy(e);
  EXPECT_EQ(std::u16string(copy.message()).size(), 511u);
  EXPECT_STREQ(copy.function(), "f");
  EXPECT_EQ(copy.line(), 7u);
  TVQInvalidArgumentException none(nullptr, "g", u"file", 1);
  EXPECT_EQ(std::u16string(none.message()), u"");
}

TEST(TVQException, KindsNameThemselves) {
  TVQInvalidArgumentException a(u"", "", u"", 0);
  TVQOverflowException b(u"", "", u"", 0);
  TVQNotImplementedException c(u"", "", u"", 0);
  const TVQException* all[] = {&a, &b, &c};
  const char16_t* names[] = {u"TVQInvalidArgumentException", u"TVQOverflowException",
                             u"TVQNotImplementedException"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::u16string(all[i]->kindName()), names[i]);
}

namespace {

struct Probe : TVQCountedObject {
  explicit Probe(bool& destroyed) : m_destroyed(destroyed) {}
  ~Probe() override { m_destroyed = true; }
  // Refers to a flag in the test's own frame, so the flag can still be read once the object is
  // gone.
  bool& m_destroyed;
};

}  // namespace

TEST(TVQCountedObject, CountsWithoutDeleting) {
  bool destroyed = false;
  auto* p = new Probe(destroyed);
  EXPECT_EQ(p->count(), 0u);
  EXPECT_EQ(p->increment(), 1);
  EXPECT_EQ(p->increment(), 2);
  EXPECT_EQ(p->decrement(), 1);
  EXPECT_EQ(p->decrement(), 0);
  EXPECT_FALSE(destroyed);
  TVQCountedObject::destroy(p);
  EXPECT_TRUE(destroyed);
  TVQCountedObject::destroy(nullptr);  // nothing happens
}
