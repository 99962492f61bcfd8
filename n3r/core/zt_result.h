// ZT_Result: the outcome of every N3R toolkit operation, one integer code returned by value.
// Operations with nothing to return (constructors, copies) throw it instead, always as a
// ZT_Result object, so one handler (catch const ZT_Result&) catches every toolkit failure.
#pragma once

#include <cstdint>

class [[nodiscard]] ZT_Result {
public:
  // clang-format 14 misreads an attribute before the underlying type.
  // clang-format off
  enum [[nodiscard]] Enum : int32_t {
    Ok = 0,
    Need_More_Data = 1,  // fewer bytes than needed yet; the same call resumes later
    Corrupt_Data = 2,    // the bytes are not what the format allows
    At_End_Of_File = 3,
    Read_Failed = 4,
    Out_Of_Memory = 5,
    Already_Open = 6,
    No_Stream = 7,
    Write_Failed = 8,
    Open_Failed = 9,
    Internal_Error = 10,  // an impossible state or an unsupported operation
    Not_A_Stream = 11,
    Unknown_Opcode = 14,
    Unsupported_Format = 15,
    End_Of_Stream = 16,  // the read loop reached "(EndOfTVQ)"
    Named_View_Not_Found = 17,
    Not_Supported = 18,         // the target version or the object cannot carry this value
    Compressed_Block_End = 19,  // consumed by the read path; callers above never see it
    Version_Too_Old = 20,
    Wrong_Opcode_Form = 21,
    Header_Version_Mismatch = 22,
  };
  // clang-format on

  constexpr ZT_Result(Enum code = Ok) : m_code(code) {}
  constexpr Enum code() const { return m_code; }
  constexpr operator Enum() const { return m_code; }
  constexpr bool ok() const { return m_code == Ok; }

private:
  Enum m_code;
};

// Evaluates a toolkit call and returns its result from the calling function when it failed.
#define ZT_TRY(expr)                                            \
  do {                                                          \
    ZT_Result zt_try_result_ = (expr);                          \
    if (zt_try_result_ != ZT_Result::Ok) return zt_try_result_; \
  } while (0)
