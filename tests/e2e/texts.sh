# Sourced: the texts the window and its boxes must show, written out here
# rather than taken from the program, so that a wrong text in the program
# fails a scenario. The C++ tests keep the same list in tests/fakes/ExpectedTexts.h.
# shellcheck disable=SC2034  # used by the scripts that source this one
readonly Title="КОНФИГУРАТОР 24L01+"
readonly Delivered="Пакет передан     "
readonly Failed="Не удачная передача пакета"
readonly Linked="Установленна связь"
readonly ModuleNotFound="Не найден модуль"
readonly PortErrorTitle="Ошибка"
readonly PortErrorText="Текущий порт не доступен!"
readonly ConfirmText="Нажав кнопку <ДА> Вы потеряете связь с термодатчиком. Вы точно решили это сделать?"
readonly ReturnedText="Термодатчик першёл в рабочий режим. Что бы установить с ним связь, замкните пермычку Р1 и перегрузите термодатчик"
readonly NoLinkText="нет связи с термодатчиком"
