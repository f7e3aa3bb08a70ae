# Turns a window description in Qt Designer's format (.ui) into the form
# header that the Windows build compiles in place of uic's:
#
#   cmake -DUI=ui/Unit1.ui -DOUTPUT=build/ui/ui_Unit1.h -P cmake/UiToWin32.cmake
#
# The .ui stays the one description of the window: the Linux build gives it to
# uic, the Windows build to this script. The generated class Ui::<class> has a
# field for every control and a setupUi(TForm*) that creates the controls in
# the description's order, which on Windows is also their tab order and their
# order from bottom to top, sets their properties in the order written, and
# links the file controls once all of them exist.
#
# Everything the script does not know fails the build with the file and line:
# a widget class, an element, a property, a kind of value, a value that does
# not parse. Nothing is dropped silently, so that a window edited in Designer
# never looks different on Windows without anyone noticing. Two properties are
# known and deliberately not generated:
#   - windowIcon of the window: on Windows the window takes the executable's
#     main icon resource (resources/windows/tolvane.rc), whose images are the
#     256-colour ones the system shows in Explorer and the taskbar as well;
#   - buddy of a label: the relation by which Qt names a control after a label
#     for screen readers on Linux. It has no Windows meaning: there the layer
#     gives every control its name from accessibleName.
# The tab order that <tabstops> gives (uic sets it with setTabOrder) must equal
# the order of creation of the focusable controls, since Windows moves the
# focus in creation order: a description where they differ fails.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED UI OR NOT DEFINED OUTPUT)
    message(FATAL_ERROR "Usage: cmake -DUI=<file.ui> -DOUTPUT=<ui_file.h> -P UiToWin32.cmake")
endif()
get_filename_component(_ui_file_name "${UI}" NAME)

# --- What the Windows layer knows ---------------------------------------------
#
# For each widget class, its properties: name, kind of value, and the setter
# that takes it ("-" for a property known to have no Windows meaning, see
# above). A kind that names a widget class is a link: the value names another
# control of that class, and the link is made after every control exists.

set(_ui_control_rules
    "geometry rect setBounds"
    "accessibleName string setAccessibleName"
    "accessibleDescription string setAccessibleDescription")
# A window is named by its caption, so it has no accessibleName.
set(_ui_rules_TForm
    "geometry rect setClientSize"
    "windowTitle string setCaption"
    "font font setFont"
    "windowIcon iconset -"
    "BorderStyle enum setBorderStyle"
    "BorderIcons set setBorderIcons"
    "Position enum setPosition"
    "accessibleDescription string setAccessibleDescription")
set(_ui_rules_TBevel ${_ui_control_rules})
set(_ui_rules_TLabel ${_ui_control_rules}
    "text string setCaption"
    "font font setFont"
    "AutoSize bool setAutoSize"
    "wordWrap bool setWordWrap"
    "Transparent bool setTransparent"
    "buddy cstring -")
set(_ui_rules_TButton ${_ui_control_rules}
    "text string setCaption")
set(_ui_rules_TFileListBox ${_ui_control_rules}
    "Mask string setMask"
    "ItemHeight number setItemHeight")
set(_ui_rules_TDirectoryListBox ${_ui_control_rules}
    "ItemHeight number setItemHeight"
    "FileList TFileListBox setFileList")
set(_ui_rules_TFilterComboBox ${_ui_control_rules}
    "Filter string setFilter"
    "FileList TFileListBox setFileList")
set(_ui_rules_TDriveComboBox ${_ui_control_rules}
    "DirList TDirectoryListBox setDirList")
# A dialog has no place on the window: no geometry, no name for screen readers.
set(_ui_rules_TOpenDialog
    "FileEditStyle enum setFileEditStyle")

set(_ui_control_classes TBevel TLabel TButton TFileListBox TDirectoryListBox
    TFilterComboBox TDriveComboBox TOpenDialog)
# The controls that take the focus, and so have a place in the tab order.
set(_ui_focusable_classes TButton TFileListBox TDirectoryListBox TFilterComboBox
    TDriveComboBox)

# --- Errors -------------------------------------------------------------------

# Fails the build, naming the file and the line of the element `id` (or the
# line given as a number when `id` starts with "line:"). The leading space
# keeps CMake from wrapping the message, so that it reads like a compiler's.
function(_ui_fail id text)
    if(id MATCHES "^line:(.*)$")
        set(line ${CMAKE_MATCH_1})
    else()
        set(line ${_ui_e${id}_line})
    endif()
    message(FATAL_ERROR " ${UI}:${line}: error: ${text}")
endfunction()

# --- Reading the XML ----------------------------------------------------------
#
# A small reader for the XML that Designer writes: elements, attributes in
# either quote, text, character and entity references, comments, CDATA and the
# XML declaration. Each element becomes a set of variables _ui_e<id>_...:
# name, line, attrs (the names) and attr_<name>, children (ids), text (its text
# pieces joined, references decoded).

# The UTF-8 bytes of the code point `cp`.
function(_ui_utf8 out cp line)
    if(cp EQUAL 0 OR cp GREATER 1114111 OR (cp GREATER_EQUAL 55296 AND cp LESS_EQUAL 57343))
        _ui_fail(line:${line} "&#${cp}; is not a character XML allows")
    endif()
    if(cp LESS 128)
        string(ASCII ${cp} bytes)
    elseif(cp LESS 2048)
        math(EXPR b1 "0xC0 | (${cp} >> 6)")
        math(EXPR b2 "0x80 | (${cp} & 0x3F)")
        string(ASCII ${b1} ${b2} bytes)
    elseif(cp LESS 65536)
        math(EXPR b1 "0xE0 | (${cp} >> 12)")
        math(EXPR b2 "0x80 | ((${cp} >> 6) & 0x3F)")
        math(EXPR b3 "0x80 | (${cp} & 0x3F)")
        string(ASCII ${b1} ${b2} ${b3} bytes)
    else()
        math(EXPR b1 "0xF0 | (${cp} >> 18)")
        math(EXPR b2 "0x80 | ((${cp} >> 12) & 0x3F)")
        math(EXPR b3 "0x80 | ((${cp} >> 6) & 0x3F)")
        math(EXPR b4 "0x80 | (${cp} & 0x3F)")
        string(ASCII ${b1} ${b2} ${b3} ${b4} bytes)
    endif()
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# Text or an attribute value with its references replaced by what they stand for.
function(_ui_decode out raw line)
    set(done "")
    set(rest "${raw}")
    while(TRUE)
        string(FIND "${rest}" "&" at)
        if(at EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${rest}" 0 ${at} before)
        string(APPEND done "${before}")
        string(SUBSTRING "${rest}" ${at} -1 rest)
        if(NOT rest MATCHES "^&([A-Za-z]+|#[0-9]+|#x[0-9A-Fa-f]+);")
            _ui_fail(line:${line} "a \"&\" that begins no reference; write &amp;")
        endif()
        set(reference "${CMAKE_MATCH_1}")
        string(LENGTH "${CMAKE_MATCH_0}" length)
        string(SUBSTRING "${rest}" ${length} -1 rest)
        if(reference STREQUAL "lt")
            string(APPEND done "<")
        elseif(reference STREQUAL "gt")
            string(APPEND done ">")
        elseif(reference STREQUAL "amp")
            string(APPEND done "&")
        elseif(reference STREQUAL "quot")
            string(APPEND done "\"")
        elseif(reference STREQUAL "apos")
            string(APPEND done "'")
        elseif(reference MATCHES "^#x(.*)$")
            math(EXPR cp "0x${CMAKE_MATCH_1}")
            _ui_utf8(bytes ${cp} ${line})
            string(APPEND done "${bytes}")
        elseif(reference MATCHES "^#(.*)$")
            math(EXPR cp "${CMAKE_MATCH_1}")
            _ui_utf8(bytes ${cp} ${line})
            string(APPEND done "${bytes}")
        else()
            _ui_fail(line:${line} "unknown entity &${reference};")
        endif()
    endwhile()
    set(${out} "${done}${rest}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${UI}")
    message(FATAL_ERROR " ${UI}: error: no such file")
endif()
file(READ "${UI}" _ui_rest)
# XML reads every line end as a line feed; a byte order mark is not content.
string(REPLACE "\r\n" "\n" _ui_rest "${_ui_rest}")
string(REPLACE "\r" "\n" _ui_rest "${_ui_rest}")
string(ASCII 239 187 191 _ui_bom)
if(_ui_rest MATCHES "^${_ui_bom}")
    string(LENGTH "${_ui_bom}" _ui_length)
    string(SUBSTRING "${_ui_rest}" ${_ui_length} -1 _ui_rest)
endif()

set(_ui_name_pattern "[A-Za-z_][-A-Za-z0-9_.]*")
set(_ui_space "[ \t\n]")
set(_ui_line 1)
set(_ui_count 0)
set(_ui_open "")      # the ids of the elements open, innermost last
set(_ui_root "")
while(NOT _ui_rest STREQUAL "")
    set(_ui_text "")
    set(_ui_has_text FALSE)
    if(_ui_rest MATCHES "^<!--")
        string(FIND "${_ui_rest}" "-->" _ui_end)
        if(_ui_end EQUAL -1)
            _ui_fail(line:${_ui_line} "a comment that never ends")
        endif()
        math(EXPR _ui_end "${_ui_end} + 3")
    elseif(_ui_rest MATCHES "^<\\?")
        string(FIND "${_ui_rest}" "?>" _ui_end)
        if(_ui_end EQUAL -1)
            _ui_fail(line:${_ui_line} "a processing instruction that never ends")
        endif()
        math(EXPR _ui_end "${_ui_end} + 2")
        string(SUBSTRING "${_ui_rest}" 0 ${_ui_end} _ui_token)
        if(_ui_token MATCHES "encoding=[\"']([^\"']*)[\"']" AND NOT CMAKE_MATCH_1 MATCHES "^[Uu][Tt][Ff]-8$")
            _ui_fail(line:${_ui_line} "the file is in ${CMAKE_MATCH_1}; only UTF-8 is read")
        endif()
    elseif(_ui_rest MATCHES "^<!\\[CDATA\\[")
        string(FIND "${_ui_rest}" "]]>" _ui_end)
        if(_ui_end EQUAL -1)
            _ui_fail(line:${_ui_line} "a CDATA section that never ends")
        endif()
        math(EXPR _ui_length "${_ui_end} - 9")
        string(SUBSTRING "${_ui_rest}" 9 ${_ui_length} _ui_text)
        set(_ui_has_text TRUE)
        math(EXPR _ui_end "${_ui_end} + 3")
    elseif(_ui_rest MATCHES "^<!")
        _ui_fail(line:${_ui_line} "document type declarations are not read")
    elseif(_ui_rest MATCHES "^<(/?)(${_ui_name_pattern})((${_ui_space}+${_ui_name_pattern}${_ui_space}*=${_ui_space}*(\"[^\"]*\"|'[^']*'))*)${_ui_space}*(/?)>")
        set(_ui_closing "${CMAKE_MATCH_1}")
        set(_ui_name "${CMAKE_MATCH_2}")
        set(_ui_attributes "${CMAKE_MATCH_3}")
        set(_ui_empty "${CMAKE_MATCH_6}")
        string(LENGTH "${CMAKE_MATCH_0}" _ui_end)
        if(_ui_closing)
            if(_ui_attributes OR _ui_empty OR _ui_open STREQUAL "")
                _ui_fail(line:${_ui_line} "a stray </${_ui_name}>")
            endif()
            list(POP_BACK _ui_open _ui_id)
            if(NOT _ui_e${_ui_id}_name STREQUAL _ui_name)
                _ui_fail(line:${_ui_line} "</${_ui_name}> closes <${_ui_e${_ui_id}_name}> of line ${_ui_e${_ui_id}_line}")
            endif()
        else()
            math(EXPR _ui_count "${_ui_count} + 1")
            set(_ui_id ${_ui_count})
            set(_ui_e${_ui_id}_name "${_ui_name}")
            set(_ui_e${_ui_id}_line ${_ui_line})
            set(_ui_e${_ui_id}_attrs "")
            set(_ui_e${_ui_id}_children "")
            set(_ui_e${_ui_id}_text "")
            while(_ui_attributes MATCHES "^${_ui_space}+(${_ui_name_pattern})${_ui_space}*=${_ui_space}*(\"([^\"]*)\"|'([^']*)')")
                set(_ui_attribute "${CMAKE_MATCH_1}")
                set(_ui_value "${CMAKE_MATCH_3}${CMAKE_MATCH_4}")
                string(LENGTH "${CMAKE_MATCH_0}" _ui_length)
                string(SUBSTRING "${_ui_attributes}" ${_ui_length} -1 _ui_attributes)
                if(_ui_attribute IN_LIST _ui_e${_ui_id}_attrs)
                    _ui_fail(${_ui_id} "<${_ui_name}> has the attribute ${_ui_attribute} twice")
                endif()
                list(APPEND _ui_e${_ui_id}_attrs "${_ui_attribute}")
                _ui_decode(_ui_e${_ui_id}_attr_${_ui_attribute} "${_ui_value}" ${_ui_line})
            endwhile()
            if(_ui_open STREQUAL "")
                if(NOT _ui_root STREQUAL "")
                    _ui_fail(${_ui_id} "a second top element <${_ui_name}>")
                endif()
                set(_ui_root ${_ui_id})
            else()
                list(GET _ui_open -1 _ui_parent)
                list(APPEND _ui_e${_ui_parent}_children ${_ui_id})
            endif()
            if(NOT _ui_empty)
                list(APPEND _ui_open ${_ui_id})
            endif()
        endif()
    elseif(_ui_rest MATCHES "^<")
        _ui_fail(line:${_ui_line} "a malformed tag")
    else()
        string(FIND "${_ui_rest}" "<" _ui_end)
        if(_ui_end EQUAL -1)
            string(LENGTH "${_ui_rest}" _ui_end)
        endif()
        string(SUBSTRING "${_ui_rest}" 0 ${_ui_end} _ui_raw)
        _ui_decode(_ui_text "${_ui_raw}" ${_ui_line})
        set(_ui_has_text TRUE)
    endif()

    if(_ui_has_text)
        if(NOT _ui_open STREQUAL "")
            list(GET _ui_open -1 _ui_parent)
            string(APPEND _ui_e${_ui_parent}_text "${_ui_text}")
        elseif(NOT _ui_text MATCHES "^${_ui_space}*$")
            _ui_fail(line:${_ui_line} "text outside the top element")
        endif()
    endif()
    string(SUBSTRING "${_ui_rest}" 0 ${_ui_end} _ui_token)
    string(REGEX MATCHALL "\n" _ui_newlines "${_ui_token}")
    list(LENGTH _ui_newlines _ui_length)
    math(EXPR _ui_line "${_ui_line} + ${_ui_length}")
    string(SUBSTRING "${_ui_rest}" ${_ui_end} -1 _ui_rest)
endwhile()
if(NOT _ui_open STREQUAL "")
    list(GET _ui_open -1 _ui_id)
    _ui_fail(${_ui_id} "<${_ui_e${_ui_id}_name}> is never closed")
endif()
if(_ui_root STREQUAL "")
    _ui_fail(line:1 "no element at all")
endif()

# --- Walking the elements -----------------------------------------------------

# The children of `id`, all of them or only those of the names given.
function(_ui_children out id)
    set(found "")
    foreach(child IN LISTS _ui_e${id}_children)
        if(ARGN STREQUAL "" OR _ui_e${child}_name IN_LIST ARGN)
            list(APPEND found ${child})
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Fails on any child of `id` whose name is not among the allowed ones.
function(_ui_only_children id)
    foreach(child IN LISTS _ui_e${id}_children)
        if(NOT _ui_e${child}_name IN_LIST ARGN)
            list(JOIN ARGN ", " allowed)
            _ui_fail(${child} "<${_ui_e${id}_name}> holds <${_ui_e${child}_name}>, which the Windows build does not know (it knows ${allowed})")
        endif()
    endforeach()
endfunction()

# Fails on any attribute of `id` not among the allowed ones.
function(_ui_only_attributes id)
    foreach(attribute IN LISTS _ui_e${id}_attrs)
        if(NOT attribute IN_LIST ARGN)
            _ui_fail(${id} "<${_ui_e${id}_name}> has the attribute ${attribute}, which the Windows build does not know")
        endif()
    endforeach()
endfunction()

# The text of a leaf element, trimmed; an element with children fails.
function(_ui_leaf_text out id)
    if(NOT _ui_e${id}_children STREQUAL "")
        list(GET _ui_e${id}_children 0 child)
        _ui_fail(${child} "<${_ui_e${id}_name}> holds text only, not <${_ui_e${child}_name}>")
    endif()
    string(STRIP "${_ui_e${id}_text}" text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The one child of `id` named `name`; "" when it is absent and "optional" follows.
function(_ui_single out id name)
    _ui_children(found ${id} ${name})
    list(LENGTH found count)
    if(count GREATER 1)
        list(GET found 1 second)
        _ui_fail(${second} "<${_ui_e${id}_name}> holds <${name}> twice")
    elseif(count EQUAL 0 AND NOT "optional" IN_LIST ARGN)
        _ui_fail(${id} "<${_ui_e${id}_name}> lacks <${name}>")
    endif()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(_ui_require_identifier id text what)
    if(NOT text MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        _ui_fail(${id} "${what} \"${text}\" is not a C++ name")
    endif()
endfunction()

# --- Writing C++ --------------------------------------------------------------

# A C++ string literal of `text`. Bytes beyond ASCII stay as they are: the
# source is UTF-8, and so are the layer's strings.
function(_ui_literal out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    # Other control characters as three octal digits, which no digit after
    # them can lengthen.
    foreach(code RANGE 1 31)
        if(NOT code EQUAL 9 AND NOT code EQUAL 10)
            string(ASCII ${code} character)
            math(EXPR high "${code} / 8")
            math(EXPR low "${code} % 8")
            string(REPLACE "${character}" "\\0${high}${low}" text "${text}")
        endif()
    endforeach()
    string(ASCII 127 character)
    string(REPLACE "${character}" "\\177" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The C++ argument list for the value element `value` of a property of the
# kind `kind`, on a widget of the class `class`.
function(_ui_arguments out value kind class setter)
    # Designer writes a text as <string> or <cstring>, and so a control's name.
    set(found "${_ui_e${value}_name}")
    set(expected "${kind}")
    if(kind MATCHES "^(c?string|T.*)$")
        set(expected "string")
        string(REGEX REPLACE "^cstring$" "string" found "${found}")
    endif()
    if(NOT found STREQUAL expected)
        _ui_fail(${value} "a <${_ui_e${value}_name}> where the Windows build expects a ${kind}")
    endif()

    if(kind MATCHES "^c?string$")
        _ui_only_attributes(${value} notr comment extracomment id)
        _ui_leaf_text(ignored ${value}) # no children
        _ui_literal(arguments "${_ui_e${value}_text}")
    elseif(kind STREQUAL "bool")
        _ui_leaf_text(arguments ${value})
        if(NOT arguments MATCHES "^(true|false)$")
            _ui_fail(${value} "<bool> is true or false, not \"${arguments}\"")
        endif()
    elseif(kind STREQUAL "number")
        _ui_leaf_text(arguments ${value})
        if(NOT arguments MATCHES "^-?[0-9]+$")
            _ui_fail(${value} "<number> is a whole number, not \"${arguments}\"")
        endif()
    elseif(kind STREQUAL "enum" OR kind STREQUAL "set")
        _ui_leaf_text(text ${value})
        # A set may be empty; an enum is one value.
        string(REPLACE "|" ";" members "${text}")
        if(kind STREQUAL "enum" AND NOT text MATCHES "^[^|]+$")
            _ui_fail(${value} "<enum> is one value, not \"${text}\"")
        endif()
        set(arguments "")
        foreach(member IN LISTS members)
            string(STRIP "${member}" member)
            if(NOT member MATCHES "^${class}::[A-Za-z_][A-Za-z0-9_]*$")
                _ui_fail(${value} "\"${member}\" is not a value of ${class} (written ${class}::name)")
            endif()
            list(APPEND arguments "${member}")
        endforeach()
        if(arguments STREQUAL "")
            set(arguments 0)
        endif()
        list(JOIN arguments " | " arguments)
    elseif(kind STREQUAL "rect")
        _ui_only_children(${value} x y width height)
        foreach(field x y width height)
            _ui_single(field_id ${value} ${field})
            _ui_leaf_text(${field} ${field_id})
            if(NOT ${field} MATCHES "^-?[0-9]+$")
                _ui_fail(${field_id} "<${field}> is a whole number, not \"${${field}}\"")
            endif()
        endforeach()
        # The window's own place comes from its Position; only its size counts.
        if(setter STREQUAL "setClientSize")
            set(arguments "${width}, ${height}")
        else()
            set(arguments "${x}, ${y}, ${width}, ${height}")
        endif()
    elseif(kind STREQUAL "font")
        # The layer's font is a face, a size in points and boldness; anything
        # else a .ui font may say (italic, weight, ...) it could not show.
        _ui_only_children(${value} family pointsize bold)
        _ui_single(family_id ${value} family)
        _ui_single(size_id ${value} pointsize)
        _ui_single(bold_id ${value} bold optional)
        _ui_leaf_text(family ${family_id})
        _ui_literal(family "${family}")
        _ui_leaf_text(size ${size_id})
        if(NOT size MATCHES "^[0-9]+$")
            _ui_fail(${size_id} "<pointsize> is a whole number, not \"${size}\"")
        endif()
        set(bold false)
        if(NOT bold_id STREQUAL "")
            _ui_leaf_text(bold ${bold_id})
            if(NOT bold MATCHES "^(true|false)$")
                _ui_fail(${bold_id} "<bold> is true or false, not \"${bold}\"")
            endif()
        endif()
        set(arguments "TFont{${family}, ${size}, ${bold}}")
    elseif(kind STREQUAL "iconset")
        set(arguments "")
    elseif(kind MATCHES "^T")
        _ui_leaf_text(target ${value})
        _ui_require_identifier(${value} "${target}" "the control")
        set(arguments "${target}") # checked once every control is known
    else()
        _ui_fail(${value} "the generator has no rule for values of the kind ${kind}")
    endif()
    set(${out} "${arguments}" PARENT_SCOPE)
endfunction()

# --- The description ----------------------------------------------------------

set(_ui "${_ui_root}")
if(NOT _ui_e${_ui}_name STREQUAL "ui")
    _ui_fail(${_ui} "the top element is <${_ui_e${_ui}_name}>, not <ui>")
endif()
if(DEFINED _ui_e${_ui}_attr_version AND NOT _ui_e${_ui}_attr_version STREQUAL "4.0")
    _ui_fail(${_ui} "a .ui of version ${_ui_e${_ui}_attr_version}; the Windows build reads version 4.0")
endif()
# <resources> and <connections> are written even when empty; filled, they
# would say something (resource files, signal connections) the Windows build
# cannot do, so they must stay empty.
_ui_only_children(${_ui} class widget customwidgets tabstops resources connections)
foreach(_ui_element resources connections)
    _ui_children(_ui_found ${_ui} ${_ui_element})
    foreach(_ui_id IN LISTS _ui_found)
        if(NOT _ui_e${_ui_id}_children STREQUAL "")
            _ui_fail(${_ui_id} "<${_ui_element}> is not empty; the Windows build has no ${_ui_element}")
        endif()
    endforeach()
endforeach()

_ui_single(_ui_id ${_ui} class)
_ui_leaf_text(_ui_class ${_ui_id})
_ui_require_identifier(${_ui_id} "${_ui_class}" "the class")

# The headers of the widget classes, each known to the layer.
set(_ui_headers "\"TForm.h\"")
set(_ui_declared "")
_ui_single(_ui_id ${_ui} customwidgets optional)
if(NOT _ui_id STREQUAL "")
    _ui_only_children(${_ui_id} customwidget)
    _ui_children(_ui_found ${_ui_id} customwidget)
    foreach(_ui_custom IN LISTS _ui_found)
        _ui_only_children(${_ui_custom} class extends header container)
        _ui_single(_ui_id ${_ui_custom} class)
        _ui_leaf_text(_ui_widget_class ${_ui_id})
        if(NOT _ui_widget_class STREQUAL "TForm" AND NOT _ui_widget_class IN_LIST _ui_control_classes)
            _ui_fail(${_ui_id} "the widget class ${_ui_widget_class} is not known to the Windows build")
        endif()
        list(APPEND _ui_declared ${_ui_widget_class})
        _ui_single(_ui_id ${_ui_custom} header)
        _ui_only_attributes(${_ui_id} location)
        _ui_leaf_text(_ui_header ${_ui_id})
        if(NOT _ui_header MATCHES "^[-A-Za-z0-9_./]+$")
            _ui_fail(${_ui_id} "\"${_ui_header}\" is not a header's name")
        endif()
        if(_ui_e${_ui_id}_attr_location STREQUAL "global")
            set(_ui_header "<${_ui_header}>")
        else()
            set(_ui_header "\"${_ui_header}\"")
        endif()
        if(NOT _ui_header IN_LIST _ui_headers)
            list(APPEND _ui_headers "${_ui_header}")
        endif()
    endforeach()
endif()

# The window.
_ui_single(_ui_form ${_ui} widget)
_ui_only_attributes(${_ui_form} class name)
set(_ui_form_class "${_ui_e${_ui_form}_attr_class}")
set(_ui_form_name "${_ui_e${_ui_form}_attr_name}")
if(NOT _ui_form_class STREQUAL "TForm")
    _ui_fail(${_ui_form} "the window is a ${_ui_form_class}; the Windows build makes a TForm")
endif()
_ui_require_identifier(${_ui_form} "${_ui_form_name}" "the window's name")
_ui_only_children(${_ui_form} property widget)

# Sets the C++ lines for the properties of the widget `id` of class `class`
# called `name`: `out` the statements now, `links_out` (appended) those
# that wait until every control exists.
function(_ui_properties out links_out id class name)
    set(lines "")
    set(links "${${links_out}}")
    set(seen "")
    _ui_children(properties ${id} property)
    foreach(property IN LISTS properties)
        _ui_only_attributes(${property} name stdset)
        set(property_name "${_ui_e${property}_attr_name}")
        _ui_require_identifier(${property} "${property_name}" "the property")
        if(property_name IN_LIST seen)
            _ui_fail(${property} "${class} ${name} has the property ${property_name} twice")
        endif()
        list(APPEND seen "${property_name}")
        set(rule "")
        foreach(candidate IN LISTS _ui_rules_${class})
            if(candidate MATCHES "^${property_name} ([^ ]+) ([^ ]+)$")
                set(rule "${candidate}")
                set(kind "${CMAKE_MATCH_1}")
                set(setter "${CMAKE_MATCH_2}")
            endif()
        endforeach()
        if(rule STREQUAL "")
            _ui_fail(${property} "the property ${property_name} of ${class} ${name} is not known to the Windows build")
        endif()
        list(LENGTH _ui_e${property}_children count)
        if(NOT count EQUAL 1)
            _ui_fail(${property} "the property ${property_name} of ${name} holds ${count} values, not one")
        endif()
        list(GET _ui_e${property}_children 0 value)
        _ui_arguments(arguments ${value} ${kind} ${class} ${setter})
        if(setter STREQUAL "-")
            continue()
        elseif(kind MATCHES "^T")
            list(APPEND links "${name};${setter};${arguments};${kind};${value}")
        else()
            string(APPEND lines "        ${name}->${setter}(${arguments});\n")
        endif()
    endforeach()
    set(${out} "${lines}" PARENT_SCOPE)
    set(${links_out} "${links}" PARENT_SCOPE)
endfunction()

set(_ui_links "") # each: control;setter;target;class of target;value element
_ui_literal(_ui_name_literal "${_ui_form_name}")
set(_ui_setup "        ${_ui_form_name}->setName(${_ui_name_literal});\n")
_ui_properties(_ui_lines _ui_links ${_ui_form} TForm ${_ui_form_name})
string(APPEND _ui_setup "${_ui_lines}")

# The controls, in the order of the description.
set(_ui_fields "")
set(_ui_names "")
set(_ui_focus_order "")
_ui_children(_ui_widgets ${_ui_form} widget)
foreach(_ui_widget IN LISTS _ui_widgets)
    _ui_only_attributes(${_ui_widget} class name)
    set(_ui_widget_class "${_ui_e${_ui_widget}_attr_class}")
    set(_ui_widget_name "${_ui_e${_ui_widget}_attr_name}")
    if(NOT _ui_widget_class IN_LIST _ui_control_classes)
        _ui_fail(${_ui_widget} "the widget class ${_ui_widget_class} of ${_ui_widget_name} is not known to the Windows build")
    endif()
    if(NOT _ui_widget_class IN_LIST _ui_declared)
        _ui_fail(${_ui_widget} "${_ui_widget_class} has no <customwidget>, so no header to include")
    endif()
    _ui_require_identifier(${_ui_widget} "${_ui_widget_name}" "the control's name")
    if(_ui_widget_name IN_LIST _ui_names OR _ui_widget_name STREQUAL _ui_form_name)
        _ui_fail(${_ui_widget} "a second control named ${_ui_widget_name}")
    endif()
    # The window is the only container: a control inside a control, a layout
    # or anything else Designer may nest there has no Windows counterpart.
    _ui_only_children(${_ui_widget} property)
    list(APPEND _ui_names ${_ui_widget_name})
    set(_ui_class_of_${_ui_widget_name} ${_ui_widget_class})
    if(_ui_widget_class IN_LIST _ui_focusable_classes)
        list(APPEND _ui_focus_order ${_ui_widget_name})
    endif()

    string(APPEND _ui_fields "    ${_ui_widget_class}* ${_ui_widget_name} = nullptr;\n")
    _ui_literal(_ui_name_literal "${_ui_widget_name}")
    string(APPEND _ui_setup
        "        ${_ui_widget_name} = ${_ui_form_name}->Own<${_ui_widget_class}>();\n"
        "        ${_ui_widget_name}->setName(${_ui_name_literal});\n")
    _ui_properties(_ui_lines _ui_links ${_ui_widget} ${_ui_widget_class} ${_ui_widget_name})
    string(APPEND _ui_setup "${_ui_lines}")
endforeach()

# The links, in the order written, once every control exists.
set(_ui_link_lines "")
while(NOT _ui_links STREQUAL "")
    list(POP_FRONT _ui_links _ui_control _ui_setter _ui_target _ui_target_class _ui_id)
    if(NOT _ui_target IN_LIST _ui_names)
        _ui_fail(${_ui_id} "${_ui_control} is linked to ${_ui_target}, which is no control of ${_ui_form_name}")
    endif()
    if(NOT _ui_class_of_${_ui_target} STREQUAL _ui_target_class)
        _ui_fail(${_ui_id} "${_ui_control} is linked to ${_ui_target}, a ${_ui_class_of_${_ui_target}}, where a ${_ui_target_class} belongs")
    endif()
    string(APPEND _ui_link_lines "        ${_ui_control}->${_ui_setter}(${_ui_target});\n")
endwhile()
if(NOT _ui_link_lines STREQUAL "")
    string(PREPEND _ui_link_lines "\n        // The links, once every control exists.\n")
endif()

# Windows moves the focus in the order the controls were created: a tab
# order of the description's own would hold on Linux only.
_ui_single(_ui_id ${_ui} tabstops optional)
if(NOT _ui_id STREQUAL "")
    _ui_only_children(${_ui_id} tabstop)
    set(_ui_tab_order "")
    _ui_children(_ui_found ${_ui_id} tabstop)
    foreach(_ui_tabstop IN LISTS _ui_found)
        _ui_leaf_text(_ui_text ${_ui_tabstop})
        list(APPEND _ui_tab_order "${_ui_text}")
    endforeach()
    if(NOT _ui_tab_order STREQUAL _ui_focus_order)
        list(JOIN _ui_tab_order ", " _ui_tab_text)
        list(JOIN _ui_focus_order ", " _ui_focus_text)
        _ui_fail(${_ui_id} "the tab order (${_ui_tab_text}) differs from the order in which the focusable controls are created (${_ui_focus_text}); Windows moves the focus in creation order, so order the <widget> elements as the <tabstops>")
    endif()
endif()

# --- The header ---------------------------------------------------------------

set(_ui_code "// Generated from ${_ui_file_name} by UiToWin32.cmake: edit the .ui, not this file.\n#pragma once\n\n")
foreach(_ui_header IN LISTS _ui_headers)
    string(APPEND _ui_code "#include ${_ui_header}\n")
endforeach()
string(APPEND _ui_code
    "\n"
    "namespace Ui {\n"
    "\n"
    "class ${_ui_class} {\n"
    "public:\n"
    "${_ui_fields}"
    "\n"
    "    void setupUi(TForm* ${_ui_form_name}) {\n"
    "${_ui_setup}"
    "${_ui_link_lines}"
    "    }\n"
    "};\n"
    "\n"
    "} // namespace Ui\n")

# Written whole or not at all: a failed run leaves no half header behind.
file(WRITE "${OUTPUT}.tmp" "${_ui_code}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
