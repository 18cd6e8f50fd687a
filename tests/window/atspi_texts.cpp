// Prints what a screen reader finds in the windows of one running program:
// a line per accessible object, "role|x,y,w,h|text", the position relative to
// its window. Exits 1 when no program of that name is on the accessibility
// bus.
//
//   atspi_texts stampora

#include <atspi/atspi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Copies a string the library hands over, frees the original and returns the copy; a null pointer
// becomes an empty string.
std::string takeString(gchar* owned)
{
    std::string result = owned != nullptr ? owned : "";
    g_free(owned);
    return result;
}

// Frees any error the last call left and resets the pointer, because GLib expects a null error
// pointer on each new call.
void forget(GError*& error)
{
    if (error != nullptr)
        g_error_free(error);
    error = nullptr;
}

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
    // Offsets 0 to -1 ask for the whole text, so an entry box reports everything it holds.
    name = takeString(atspi_text_get_text(text, 0, -1, &error));
    forget(error);
    g_object_unref(text);
    return name;
}

void dump(AtspiAccessible* object, int depth)
{
    GError* error = nullptr;
    const std::string role = takeString(atspi_accessible_get_role_name(object, &error));
    forget(error);

    // Objects without a component, or whose extents cannot be read, print as 0,0,0,0.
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

    // Recursion stops at this depth: an object at depth 21 is still printed, but its children are
    // not listed.
    if (depth > 20)
        return;
    const gint children = atspi_accessible_get_child_count(object, &error);
    forget(error);
    for (gint i = 0; i < children; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, &error);
        forget(error);
        // Children that cannot be fetched are skipped rather than ending the walk.
        if (child == nullptr)
            continue;
        dump(child, depth + 1);
        // Each child is released only after its whole subtree has been printed.
        g_object_unref(child);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: atspi_texts PROGRAM-NAME\n", stderr);
        return 2;
    }
    if (atspi_init() < 0) {
        std::fputs("atspi_texts: no accessibility bus\n", stderr);
        return 1;
    }
    int found = 0;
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
        // Every application with this exact name is dumped, not just the first, so two running
        // copies print one after the other.
        if (name == argv[1]) {
            ++found;
            dump(app, 0);
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    // Exit status 1 means no application on the desktop matched.
    return found > 0 ? 0 : 1;
}
