#pragma once

#include "ui/WindowTitle.h"

namespace cfg {

inline constexpr char ConfirmReturnToWorkText[] =
    "Нажав кнопку <ДА> Вы потеряете связь с термодатчиком. Вы точно решили это сделать?";
inline constexpr char ReturnedToWorkText[] =
    "Термодатчик першёл в рабочий режим. Что бы установить с ним связь, замкните пермычку Р1 и "
    "перегрузите термодатчик";
inline constexpr char NoSensorLinkText[] = "нет связи с термодатчиком";

}  // namespace cfg
