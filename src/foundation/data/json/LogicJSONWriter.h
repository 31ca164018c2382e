#pragma once

class String;
class StringBuilder;

class LogicJSONWriter {
public:
    // Appends text as a JSON string literal; a null String appends null.
    static void writeString(const String* text, StringBuilder& builder);
};
