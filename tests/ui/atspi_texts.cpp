// Prints what a screen reader finds in the windows of one running program:
// a line per accessible object, "role|x,y,w,h|text", the position relative to
// its window. Exits 1 when no program of that name is on the accessibility
// bus. Given a table's name, prints that table instead, as a screen reader
// reads it through its table interface: the column headers, then each row,
// the cells separated by tabs (exits 1 when there is no such table).
//
//   atspi_texts stampora
//   atspi_texts stampora-timesheet --table 明細

#include <atspi/atspi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Copies a string the library handed over and frees it, so no caller ever holds the gchar*; a null
// result becomes the empty string, which shownText and the name match in main both treat as having
// no name.
std::string takeString(gchar* owned)
{
    std::string result = owned != nullptr ? owned : "";
    g_free(owned);
    return result;
}

// Every call below passes &error, and GLib expects it to be null on entry, so it is freed and
// cleared after each call. A failure is otherwise ignored: the call's own return value, such as a
// null pointer or zero, stands.
void forget(GError*& error)
{
    if (error != nullptr)
        g_error_free(error);
    error = nullptr;
}

// Prefers the accessible name; only when that is empty does it ask the text interface for all of
// its characters, from 0 to -1, the end. An object with neither a name nor a text interface gives
// an empty string.
std::string shownText(AtspiAccessible* object)
{
    GError* error = nullptr;
    std::string name = takeString(atspi_accessible_get_name(object, &error));
    forget(error);
    if (!name.empty())
        return name;
    // An entry box has no name; what it holds is its text.
    AtspiText* text = atspi_accessible_get_text_iface(object);
    if (text == nullptr)
        return name;
    name = takeString(atspi_text_get_text(text, 0, -1, &error));
    forget(error);
    g_object_unref(text);
    return name;
}

// Prints in pre-order: the object's own line first, then each child's subtree in index order. Its
// extents stay 0,0,0,0 when the object has no component interface or the query fails.
void dump(AtspiAccessible* object, int depth)
{
    GError* error = nullptr;
    const std::string role = takeString(atspi_accessible_get_role_name(object, &error));
    forget(error);

    int x = 0, y = 0, w = 0, h = 0;
    if (AtspiComponent* component = atspi_accessible_get_component_iface(object)) {
        if (AtspiRect* rect =
                atspi_component_get_extents(component, ATSPI_COORD_TYPE_WINDOW, &error)) {
            x = rect->x;
            y = rect->y;
            w = rect->width;
            h = rect->height;
            g_free(rect);
        }
        forget(error);
        g_object_unref(component);
    }
    std::printf("%s|%d,%d,%d,%d|%s\n", role.c_str(), x, y, w, h, shownText(object).c_str());

    // Caps the recursion: an object at depth 21 is still printed, but its children are not, so a
    // very deep or looping tree cannot recurse without end.
    if (depth > 20)
        return;
    const gint children = atspi_accessible_get_child_count(object, &error);
    forget(error);
    for (gint i = 0; i < children; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, &error);
        forget(error);
        if (child == nullptr)
            continue;
        dump(child, depth + 1);
        // Each reference from get_child_at_index is released once its subtree is done.
        g_object_unref(child);
    }
}

// Searches depth first, in child order, for the first table whose shown text equals name. The
// match is returned with an extra reference that the caller must release; every object passed on
// the way is released here.
AtspiAccessible* findTable(AtspiAccessible* object, const std::string& name, int depth)
{
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(object, &error);
    forget(error);
    if (role == ATSPI_ROLE_TABLE && shownText(object) == name) {
        g_object_ref(object);
        return object;
    }
    if (depth > 20)
        return nullptr;
    const gint children = atspi_accessible_get_child_count(object, &error);
    forget(error);
    // A table's own children are its cells: not searched.
    for (gint i = 0; i < children && role != ATSPI_ROLE_TABLE; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, &error);
        forget(error);
        if (child == nullptr)
            continue;
        AtspiAccessible* found = findTable(child, name, depth + 1);
        g_object_unref(child);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// Takes over the cell reference the table interface returned and drops it here. A missing cell
// prints as an empty field, so the tabs still keep the columns in place.
std::string cellText(AtspiAccessible* cell)
{
    if (cell == nullptr)
        return "";
    std::string text = shownText(cell);
    g_object_unref(cell);
    return text;
}

// Prints the header line first, then one line per row of rows × columns cells. An object without a
// table interface prints nothing at all.
void printTable(AtspiAccessible* object)
{
    AtspiTable* table = atspi_accessible_get_table_iface(object);
    if (table == nullptr)
        return;
    GError* error = nullptr;
    const gint rows = atspi_table_get_n_rows(table, &error);
    forget(error);
    const gint columns = atspi_table_get_n_columns(table, &error);
    forget(error);
    std::string line;
    for (gint c = 0; c < columns; ++c) {
        line += (c > 0 ? "\t" : "") + cellText(atspi_table_get_column_header(table, c, &error));
        forget(error);
    }
    std::printf("%s\n", line.c_str());
    for (gint r = 0; r < rows; ++r) {
        line.clear();
        for (gint c = 0; c < columns; ++c) {
            line += (c > 0 ? "\t" : "") + cellText(atspi_table_get_accessible_at(table, r, c, &error));
            forget(error);
        }
        std::printf("%s\n", line.c_str());
    }
    g_object_unref(table);
}

} // namespace

int main(int argc, char* argv[])
{
    // Only two forms are accepted: the program name alone, or the name followed by --table and a
    // table name. Anything else is a usage error with status 2, which stays apart from status 1,
    // nothing found.
    const bool tableWanted = argc == 4 && std::strcmp(argv[2], "--table") == 0;
    if (argc != 2 && !tableWanted) {
        std::fputs("usage: atspi_texts PROGRAM-NAME [--table NAME]\n", stderr);
        return 2;
    }
    if (atspi_init() < 0) {
        std::fputs("atspi_texts: no accessibility bus\n", stderr);
        return 1;
    }
    int found = 0;
    // The children of desktop 0 are the applications on the bus. Several may share a name, and
    // each matching one is dumped or searched in turn.
    AtspiAccessible* desktop = atspi_get_desktop(0);
    GError* error = nullptr;
    const gint apps = atspi_accessible_get_child_count(desktop, &error);
    forget(error);
    for (gint i = 0; i < apps; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
        forget(error);
        if (app == nullptr)
            continue;
        const std::string name = takeString(atspi_accessible_get_name(app, &error));
        forget(error);
        if (name == argv[1] && !tableWanted) {
            ++found;
            dump(app, 0);
        } else if (name == argv[1]) {
            if (AtspiAccessible* table = findTable(app, argv[3], 0)) {
                ++found;
                printTable(table);
                g_object_unref(table);
            }
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    // found counts matching programs when dumping and matching tables when printing a table, so
    // zero in either mode gives exit status 1.
    return found > 0 ? 0 : 1;
}
