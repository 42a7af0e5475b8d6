if(LUSEAMLESS_SANITIZERS)
  add_compile_options(-fsanitize=${LUSEAMLESS_SANITIZERS} -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${LUSEAMLESS_SANITIZERS})
endif()
