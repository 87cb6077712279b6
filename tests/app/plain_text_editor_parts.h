#pragma once

// The tests' way into parts of plain_text_editor.h that no owner of it calls.

#include "app/plain_text_editor.h"

namespace bruneld {
struct PlainTextEditorParts
{
    static void setMaxCharacters(PlainTextEditor &of, qsizetype characters) { return of.setMaxCharacters(characters); }
};
} // namespace bruneld
