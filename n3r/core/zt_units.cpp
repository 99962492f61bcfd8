// Units and the text form of matrices: writing in the file's number format, resumable reading
// that counts the matrix's parentheses in the file's depth, and the units opcode around them.
#include "core/zt_units.h"

#include <algorithm>

#include "core/zt_file.h"

namespace {

// In row order the ones fall at every index where row and column agree: 0, 4 and 8 for size 3; 0,
// 5, 10 and 15 for size 4.
void set_identity(double* values, int size) {
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) values[size * r + c] = r == c ? 1.0 : 0.0;
}

// Writes `rows` rows of `columns` values in the parenthesised form shared by both sizes.
ZT_Result write_matrix(ZT_File& file, const double* values, int rows, int columns, bool fixed) {
  const bool ascii = !file.heuristics().allow_binary_data;
  if (ascii) {
    ZT_TRY(file.write_line_start());
    ZT_TRY(file.write_text("\t\t"));
  }
  // The first parenthesis belongs to the matrix, the second to its first row. Without the line
  // breaks of ASCII streams, a 3x3 matrix becomes "((a b c)(d e f)(g h i))".
  ZT_TRY(file.write_text("(("));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (c > 0) ZT_TRY(file.write_text(" "));
      const double v = values[columns * r + c];
      ZT_TRY(fixed ? file.write_padded_ascii_double(v) : file.write_ascii_double(v));
    }
    // The row's end is written together with the next row's start, so the last row is left open
    // here and the final "))" closes both it and the matrix.
    if (r + 1 < rows) {
      if (ascii) {
        ZT_TRY(file.write_text(")"));
        ZT_TRY(file.write_line_start());
        ZT_TRY(file.write_text("\t\t("));
      } else {
        ZT_TRY(file.write_text(")("));
      }
    }
  }
  return file.write_text("))");
}

// Consumes "(" and leaves in level the depth from before it, which the closing skip later takes as
// its target. Starting at depth 1, the matrix notes 1 and raises the depth to 2; its first row
// then notes 2 and raises it to 3. Another byte is put back and the depth stays unchanged.
ZT_Result expect_open_paren(ZT_File& file, int32_t& level) {
  uint8_t byte = 0;
  ZT_TRY(file.read(1, &byte));
  if (byte != '(') {
    ZT_TRY(file.unread(byte));
    return ZT_Result::Corrupt_Data;
  }
  level = file.parenthesis_depth();
  file.change_parenthesis_depth(1);
  return ZT_Result::Ok;
}

// Reads "(" and `columns` numbers into `row`, then consumes the row's ")". Stage: 0 blanks,
// 1 "(", 2.. the numbers, then the closing skip.
ZT_Result read_row(ZT_File& file, double* row, int columns, int32_t& stage, int32_t& level) {
  for (;;) {
    if (stage == 0) {
      ZT_TRY(file.skip_blanks());
      stage = 1;
    } else if (stage == 1) {
      ZT_TRY(expect_open_paren(file, level));
      stage = 2;
    } else if (stage < 2 + columns) {
      // Stage 2 fills row[0]. With four columns, stages 2 to 5 read the numbers and stage 6 closes
      // the row; a number cut short is read again into the same slot.
      ZT_TRY(file.read_ascii_double(row[stage - 2]));
      ++stage;
    } else if (stage == 2 + columns) {
      ZT_TRY(file.skip_to_closing_paren(level));
      // The caller uses one stage variable for all rows, so it must be back at 0 before the next
      // row starts.
      stage = 0;
      return ZT_Result::Ok;
    } else {
      return ZT_Result::Internal_Error;
    }
  }
}

// The whole matrix: blanks, "(", the rows, the closing skip. `stage` 0..rows+2.
ZT_Result read_matrix(ZT_File& file, double* values, int rows, int columns, int32_t& stage,
                      int32_t& row_stage, int32_t& level, int32_t& row_level) {
  for (;;) {
    if (stage == 0) {
      ZT_TRY(file.skip_blanks());
      stage = 1;
    } else if (stage == 1) {
      ZT_TRY(expect_open_paren(file, level));
      stage = 2;
    } else if (stage < 2 + rows) {
      // Two stages work together: stage picks the row and row_stage the place within it, so a read
      // can stop in the middle of a row. In the 4x4 form stage 3 is the second row and starts at
      // values + 4.
      ZT_TRY(read_row(file, values + columns * (stage - 2), columns, row_stage, row_level));
      ++stage;
    } else if (stage == 2 + rows) {
      ZT_TRY(file.skip_to_closing_paren(level));
      stage = 0;
      return ZT_Result::Ok;
    } else {
      return ZT_Result::Internal_Error;
    }
  }
}

}  // namespace

// ---- matrices ----

ZT_Matrix::ZT_Matrix() {
  set_identity(values, 4);
}

bool ZT_Matrix::operator==(const ZT_Matrix& other) const {
  for (int i = 0; i < 16; ++i)
    if (!(values[i] == other.values[i])) return false;
  return true;
}

ZT_Result ZT_Matrix_IO::write(ZT_File& file) const {
  return write_matrix(file, values, 4, 4, false);
}

ZT_Result ZT_Matrix_IO::write_fixed(ZT_File& file) const {
  return write_matrix(file, values, 4, 4, true);
}

// The numbers go straight into values, so a read that stops early leaves the matrix partly filled
// until a later call completes it.
ZT_Result ZT_Matrix_IO::read(ZT_File& file) {
  return read_matrix(file, values, 4, 4, m_matrix_stage, m_row_stage, m_matrix_level, m_row_level);
}

ZT_Matrix2D::ZT_Matrix2D() {
  set_identity(values, 3);
}

ZT_Result ZT_Matrix2D_IO::write(ZT_File& file) const {
  return write_matrix(file, values, 3, 3, false);
}

ZT_Result ZT_Matrix2D_IO::read(ZT_File& file) {
  return read_matrix(file, values, 3, 3, m_matrix_stage, m_row_stage, m_matrix_level, m_row_level);
}

// ---- units ----

ZT_Units::ZT_Units(const ZT_Units& other) : ZT_Object_Of(other) {
  *this = other;
}

ZT_Units& ZT_Units::operator=(const ZT_Units& other) {
  if (&other == this) return *this;
  read_complete = other.read_complete;
  transform = other.transform;
  second_matrix = other.second_matrix;
  const ZT_Result r = (units = other.units);
  if (r != ZT_Result::Ok) throw r;
  flag = other.flag;
  read_stage = other.read_stage;
  return *this;
}

// Besides second_matrix, flag and the reading state are left out, so a units object just read can
// equal one built by hand.
bool ZT_Units::operator==(const ZT_Units& other) const {
  return units.equals(other.units, true) && transform == other.transform;
}

ZT_Result ZT_Units::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  return write_units(file);
}

ZT_Result ZT_Units::write_units(ZT_File& file) const {
  // The matrix is worked out first, so a bad rotation throws before anything is written.
  ZT_Matrix_IO m(transform);
  const ZT_File_Heuristics& h = file.heuristics();
  const ZT_Transform& t = h.transform;
  // Works on the local copy, so the stored transform stays as it was. An identity matrix with
  // x_scale 2 and x_offset 10 gets 2 at (0, 0) and 10 at (3, 0).
  if (h.apply_transform) {
    m.at(0, 0) *= t.x_scale;
    m.at(1, 1) *= t.y_scale;
    m.at(3, 0) += t.x_offset;
    m.at(3, 1) += t.y_offset;
  }
  if (t.rotation != 0 && h.transform_units) {
    // Negated as 0 - v, so that a zero stays "0" rather than "-0" in the text.
    constexpr double k = 2147483647.0;
    // Each turn mixes columns 0 and 1 of a row, so the values from before it are needed: at 90
    // degrees, column 1 takes the old column 0, which has just been overwritten in m.
    const ZT_Matrix old = m;
    for (int r = 0; r < 3; ++r) {
      switch (t.rotation) {
        case 90:
          m.at(r, 0) = 0.0 - old.at(r, 1), m.at(r, 1) = old.at(r, 0);
          break;
        case 180:
          m.at(r, 0) = 0.0 - old.at(r, 0), m.at(r, 1) = 0.0 - old.at(r, 1);
          break;
        case 270:
          m.at(r, 0) = old.at(r, 1), m.at(r, 1) = 0.0 - old.at(r, 0);
          break;
        default:
          throw ZT_Result(ZT_Result::Internal_Error);
      }
    }
    switch (t.rotation) {
      case 90:
        // With a translation of (100, 200), a turn of 90 degrees gives (2147483447, 100).
        m.at(3, 0) = k - old.at(3, 1), m.at(3, 1) = old.at(3, 0);
        break;
      case 180:
        m.at(3, 0) = k - old.at(3, 0), m.at(3, 1) = k - old.at(3, 1);
        break;
      // The loop above has already thrown for other angles, so nothing but 270 arrives here.
      default:  // 270
        m.at(3, 0) = old.at(3, 1), m.at(3, 1) = k - old.at(3, 0);
        break;
    }
  }
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(Units "));
  ZT_TRY(units.write(file));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(m.write(file));
  return file.write_text(")");
}

ZT_Result ZT_Units::read(ZT_Opcode& opcode, ZT_File& file) {
  for (;;) {
    switch (read_stage) {
      case 0:
        ZT_TRY(file.skip_blanks());
        read_stage = 1;
        break;
      case 1:
        ZT_TRY(units.read(file));
        // Starts the matrix from a fresh reader, so no stage or parenthesis level of an earlier
        // read carries over. This must happen before stage 2 is set, because stage 2 can be
        // entered many times for one matrix.
        m_reader = ZT_Matrix_IO();
        read_stage = 2;
        break;
      case 2:
        ZT_TRY(m_reader.read(file));
        // Copied once the matrix is complete, so transform keeps its former values while m_reader
        // is still partly filled.
        transform = m_reader;
        read_stage = 3;
        break;
      case 3:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        read_stage = 0;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Units::default_action(ZT_Units& units, ZT_File& file) {
  try {
    file.rendition().drawing_info().units = units;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  // Set after the copy, so a failed copy is returned without marking the units as changed.
  file.rendition().drawing_info().changed |= 0x400u;
  return ZT_Result::Ok;
}
