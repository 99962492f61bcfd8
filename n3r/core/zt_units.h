// Units and matrices: ZT_Units names the drawing units of a stream and the 4x4 transform from
// its integer coordinates to them (the "(Units" opcode, also the payload of the viewport's units
// option). ZT_Matrix_IO and ZT_Matrix2D_IO write and read the parenthesised text form of 4x4 and
// 3x3 matrices that units, block references and plot information share.
#pragma once

#include <cstdint>

#include "core/zt_object.h"
#include "core/zt_string.h"

// 4x4 doubles in row order; points are row vectors, the translation is in row 3.
class ZT_Matrix {
public:
  ZT_Matrix();  // identity
  virtual ~ZT_Matrix() = default;
  ZT_Matrix(const ZT_Matrix&) = default;
  ZT_Matrix& operator=(const ZT_Matrix&) = default;
  double& at(int row, int column) { return values[4 * row + column]; }
  double at(int row, int column) const { return values[4 * row + column]; }
  // Element by element; a NaN makes matrices unequal.
  bool operator==(const ZT_Matrix& other) const;

  double values[16];
};

class ZT_Matrix_IO : public ZT_Matrix {
public:
  ZT_Matrix_IO() = default;
  explicit ZT_Matrix_IO(const ZT_Matrix& matrix) : ZT_Matrix(matrix) {}
  // "((a b c d)(...)(...)(...))" in the file's number format ("," becomes "."); in ASCII streams
  // each row starts a line after two TABs.
  ZT_Result write(ZT_File& file) const;
  // The same form with every value printed by "%011g".
  ZT_Result write_fixed(ZT_File& file) const;
  // Resumable reader of the 4x4 form; Corrupt_Data when a "(" is missing.
  ZT_Result read(ZT_File& file);

private:
  int32_t m_matrix_stage = 0;
  int32_t m_row_stage = 0;
  int32_t m_matrix_level = 0;
  int32_t m_row_level = 0;
};

// 3x3 doubles in row order.
class ZT_Matrix2D {
public:
  ZT_Matrix2D();  // identity
  virtual ~ZT_Matrix2D() = default;
  double values[9];
};

class ZT_Matrix2D_IO : public ZT_Matrix2D {
public:
  ZT_Result write(ZT_File& file) const;
  // Resumable; the matrix's own parentheses are counted in the file's depth like the 4x4 form.
  ZT_Result read(ZT_File& file);

private:
  int32_t m_matrix_stage = 0;
  int32_t m_row_stage = 0;
  int32_t m_matrix_level = 0;
  int32_t m_row_level = 0;
};

class ZT_Units : public ZT_Object_Of<ZT_Units, ZT_Id::ZT_Units, ZT_Object::Definition> {
public:
  ZT_Units() = default;
  // Copies everything; a failed name copy is thrown as a ZT_Result.
  ZT_Units(const ZT_Units& other);
  ZT_Units& operator=(const ZT_Units& other);
  // Exactly equal names and equal transforms (second_matrix is not compared).
  bool operator==(const ZT_Units& other) const;

  // "(Units" name matrix ")"; resumable.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // The attribute prologue, then the units opcode.
  ZT_Result write(ZT_File& file) override;
  // The "(Units ...)" opcode alone, in text whatever the stream's form: the transform is scaled
  // and offset when the file applies its transform, and rotated with it when the file's units
  // rotation is on (a rotation other than 0, 90, 180, 270 throws ZT_Result 10).
  ZT_Result write_units(ZT_File& file) const;

  // Stores the units in the current rendition's drawing information (change bit 0x400).
  static ZT_Result default_action(ZT_Units& units, ZT_File& file);

  ZT_Matrix transform;
  ZT_Matrix second_matrix;
  ZT_String units;
  bool flag = false;
  int32_t read_stage = 0;

private:
  ZT_Matrix_IO m_reader;
};
